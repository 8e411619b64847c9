#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/math.hpp"
#include "engine/object/ref.hpp"

namespace eng {

class Behaviour;
class World;

/// Where an object lives: the loaded scene, kept across loads, or the built-in templates.
enum class Realm : std::uint8_t { Scene, Kept, Template };

/// A scene object: name, tag, activity, transform, hierarchy and behaviours.
class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    Ref ref() const { return self_; }
    World& world() const { return *world_; }
    Realm realm() const { return realm_; }
    bool isTemplate() const { return realm_ == Realm::Template; }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const;
    int tagId() const { return tag_; }
    void setTag(std::string_view tag);
    bool compareTag(std::string_view tag) const;

    bool activeSelf() const { return active_; }
    /// Active itself and in all its ancestors, in the scene or kept; never for a template.
    bool activeInHierarchy() const;
    /// Activating runs the creation handlers of objects that become active for the first time.
    void setActive(bool active);
    /// Sets activity without running creation handlers (loaders awaken the roots afterwards).
    void setActiveQuietly(bool active) { active_ = active; }

    // Transform. Positions in world units, rotation in degrees about z (counter-clockwise).
    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    float localRotation() const { return rotation_; }
    void setLocalRotation(float degrees);
    Vec3 position() const;
    void setPosition(Vec3 world);
    void setPosition(Vec2 world) { setPosition(Vec3{world.x, world.y, position().z}); }
    float rotation() const;
    /// Product of the scales up the hierarchy (rotation ignored).
    Vec2 lossyScale() const;
    Vec2 transformPoint(Vec2 local) const;
    Vec2 inverseTransformPoint(Vec2 world) const;
    /// Bumped whenever this object's own transform is written (physics uses it to notice moves).
    std::uint32_t transformVersion() const { return transformVersion_; }

    Ref parent() const { return parent_; }
    /// Re-parents; with keepWorld the world position, rotation and scale stay as they were.
    void setParent(Ref newParent, bool keepWorld = true);
    std::size_t childCount() const { return children_.size(); }
    /// Child by index; none when out of range.
    Ref child(std::size_t i) const { return i < children_.size() ? children_[i] : Ref{}; }
    const std::vector<Ref>& children() const { return children_; }

    template <class T>
    T* get() const {
        for (auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    /// Adds a behaviour at run time; its creation handler runs at once if the object is active.
    template <class T>
    T& add() {
        return static_cast<T&>(addBehaviour(std::make_unique<T>()));
    }
    /// Adds a behaviour; `awaken` false leaves the creation handler to a later awaken (loaders).
    Behaviour& addBehaviour(std::unique_ptr<Behaviour> b, bool awaken = true);
    Behaviour* behaviour(std::size_t i) const {
        return i < behaviours_.size() ? behaviours_[i].get() : nullptr;
    }
    std::size_t behaviourCount() const { return behaviours_.size(); }
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

private:
    friend class World;
    GameObject(World* w, Ref self, std::string name, Realm realm);
    void touchTransform();

    World* world_;
    Ref self_;
    std::string name_;
    int tag_ = 0;
    Realm realm_;
    bool active_ = true;
    bool dead_ = false;
    bool removing_ = false;
    Vec3 localPos_{};
    Vec3 localScale_{1, 1, 1};
    float rotation_ = 0;
    std::uint32_t transformVersion_ = 0;
    Ref parent_;
    std::vector<Ref> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
};

}  // namespace eng
