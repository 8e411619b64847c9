// The layout table: on the menu and on every level, at 16:9, 4:3 and a tall phone's 19.5:9, and
// upright, the screens read well. From the objects' screen rectangles: nothing a level needs lies
// under an on-screen control, under the banner's place or off the picture; every control is wholly
// on screen (or wholly parked off it); no title overlaps level art; a panel with text hides the
// text under it; the pause panel shows only the controls the level uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/platform/headless/offscreen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/ui_draw.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/game/game_harness.hpp"

namespace game::test {
namespace {

struct Aspect {
    const char* name;
    int w, h;
    /// The phone this shape stands for, in CSS pixels across (0: none): where a thumb's hit
    /// areas are measured.
    int cssW = 0;
};
/// Upright: a tall phone, the squarest window that still counts as a phone held upright, and a
/// tablet held upright (which keeps the lying-down layout).
constexpr Aspect kAspects[] = {{"16:9", 1280, 720},           {"4:3", 1024, 768},
                               {"19.5:9", 1560, 720},         {"portrait 9:19.5", 720, 1560},
                               {"portrait 10:16", 800, 1280}, {"portrait 3:4", 768, 1024}};
/// Phones, at three window pixels to a CSS pixel.
constexpr Aspect kPhones[] = {{"844x390", 2532, 1170, 844},
                              {"640x360", 1920, 1080, 640},
                              {"390x844", 1170, 2532, 390},
                              {"360x640", 1080, 1920, 360}};

/// A thumb's target: every control's hit area at least this many CSS pixels each way, and this
/// much clear between two controls' hit areas.
constexpr float kThumbCss = 48, kGapCss = 8;

bool overlap(const eng::Rect& a, const eng::Rect& b) {
    // Touching edges do not count: a control beside a thing is fine.
    return a.x < b.x + b.w - 0.5f && b.x < a.x + a.w - 0.5f && a.y < b.y + b.h - 0.5f &&
           b.y < a.y + a.h - 0.5f;
}
bool inside(const eng::Rect& r, const eng::Rect& area) {
    return r.x >= area.x - 0.5f && r.y >= area.y - 0.5f && r.x + r.w <= area.x + area.w + 0.5f &&
           r.y + r.h <= area.y + area.h + 0.5f;
}
std::string text(const eng::Rect& r) {
    std::ostringstream s;
    s << "(" << std::lround(r.x) << " " << std::lround(r.y) << " " << std::lround(r.w) << "x"
      << std::lround(r.h) << ")";
    return s.str();
}
bool isUnder(const eng::GameObject& o, const eng::GameObject& ancestor) {
    for (const eng::GameObject* at = &o; at; at = at->parent().get())
        if (at == &ancestor) return true;
    return false;
}
bool hasControl(const eng::GameObject& o) {
    for (auto& b : o.behaviours())
        if (auto* c = dynamic_cast<const eng::Control*>(b.get()); c && c->enabled()) return true;
    return false;
}

/// The game at one screen shape, with what a layout check needs to know.
struct Screen {
    GameHarness& g;
    Aspect a;
    eng::OffscreenTarget target{PAPERDOOR_ASSETS, 64, 64};  // for measuring text only

    eng::UiSystem& ui() { return g.system<eng::UiSystem>(); }
    eng::Rect window() const { return {0, 0, float(a.w), float(a.h)}; }
    eng::Rect picture() {
        eng::PixelRect v = eng::mainCameraView(g.engine.world(), a.w, a.h).viewport;
        return {float(v.x), float(v.y), float(v.w), float(v.h)};
    }
    /// The banner's place: 250 × 50 at the bottom centre, scaled like the controls.
    eng::Rect banner() {
        const eng::CanvasMapping& m = ui().mapping();
        return m.toWindow(eng::Rect{m.size.x / 2 - 125, 0, 250, 50});
    }
    eng::Rect toScreen(eng::Vec2 lo, eng::Vec2 hi) {
        eng::CameraView view = eng::mainCameraView(g.engine.world(), a.w, a.h);
        eng::Vec2 p = view.worldToPixel(lo), q = view.worldToPixel(hi);
        return {std::min(p.x, q.x), std::min(p.y, q.y), std::fabs(p.x - q.x), std::fabs(p.y - q.y)};
    }
    /// A world object's rectangle on screen: what it draws, or else its box collider (a zone).
    bool worldRect(const eng::GameObject& o, eng::Rect& out) {
        eng::Vec2 lo, hi;
        if (eng::drawnBounds(o, lo, hi)) {
            out = toScreen(lo, hi);
            return true;
        }
        const eng::BoxCollider2D* box = o.get<eng::BoxCollider2D>();
        if (!box) return false;
        eng::Vec2 s = o.lossyScale(), c = o.transformPoint(box->offset);
        eng::Vec2 half{std::fabs(box->size.x * s.x) / 2, std::fabs(box->size.y * s.y) / 2};
        out = toScreen(c - half, c + half);
        return true;
    }
    struct Element {
        eng::GameObject* object;
        eng::Rect rect;
    };
    /// Controls that show on screen now (parked ones, wholly off it, do not count).
    std::vector<Element> controls() {
        std::vector<eng::UiElement> all;
        ui().collectElements(all);
        std::vector<Element> out;
        for (auto& e : all)
            if (hasControl(*e.object) && overlap(e.rect, window()))
                out.push_back({e.object, e.rect});
        return out;
    }
};

/// Something the level needs seen and reached, by name or tag.
struct Needed {
    std::string what;
    eng::GameObject* object;
};

std::vector<Needed> neededThings(GameHarness& g, int level) {
    std::vector<Needed> out;
    auto add = [&](const std::string& what, eng::Ref r) {
        if (r && r->activeInHierarchy()) out.push_back({what, r.get()});
    };
    std::vector<eng::Ref> all;
    for (const char* tag : {"paper", "door", "levelclear", "grave", "door2"}) {
        all.clear();
        g.engine.world().findAllByTag(tag, all);
        for (eng::Ref r : all) add(std::string("tag:") + tag, r);
    }
    if (level == 26 || level == 27) add("Red Button", g.find("Red Button"));
    if (level == 27 || level == 28) {
        all.clear();
        g.engine.world().findAllByTag("ground", all);
        for (eng::Ref r : all)
            if (r->name().find("pvtstairs") != std::string::npos) add("stairs", r);
    }
    return out;
}

std::string where(const Aspect& a, int level, const char* state) {
    return std::string(a.name) + " level " + std::to_string(level) + " " + state + ": ";
}

/// A panel (a pointer-blocking picture that is no control) drawn over this control's middle:
/// the control is covered there on purpose (a dialog over a menu, the lock over a skin card).
const eng::GameObject* coveringPanel(const std::vector<eng::UiElement>& all,
                                     const eng::GameObject& control, eng::Rect rect) {
    bool after = false;
    for (const eng::UiElement& e : all) {
        if (e.object == &control) after = true;
        if (!after || isUnder(control, *e.object) || isUnder(*e.object, control)) continue;
        const eng::Image* img = e.object->get<eng::Image>();
        if (img && img->enabled() && img->blocksPointer && !hasControl(*e.object) &&
            e.rect.contains(rect.centre()))
            return e.object;
    }
    return nullptr;
}

/// Controls that show on screen, wholly on it, each answering a pointer where it is drawn (its
/// middle and the points halfway to its corners) unless a panel covers it; none on another, none
/// in the banner's place. The problems, one a line.
std::vector<std::string> controlProblems(Screen& s, const std::string& at) {
    std::vector<std::string> out;
    std::vector<eng::UiElement> all;
    s.ui().collectElements(all);
    std::vector<Screen::Element> open;
    for (auto& c : s.controls()) {
        if (!inside(c.rect, s.window()))
            out.push_back(at + c.object->name() + " " + text(c.rect) + " is partly off screen");
        if (coveringPanel(all, *c.object, c.rect)) continue;
        open.push_back(c);
        eng::Vec2 m = c.rect.centre(), q{c.rect.w / 4, c.rect.h / 4};
        for (eng::Vec2 p :
             {m, m - q, m + q, eng::Vec2{m.x - q.x, m.y + q.y}, eng::Vec2{m.x + q.x, m.y - q.y}}) {
            eng::Hit hit = s.ui().hitAt(p);
            if (!hit.control || &hit.control->gameObject() != c.object) {
                out.push_back(at + "a pointer at " + std::to_string(std::lround(p.x)) + " " +
                              std::to_string(std::lround(p.y)) + " on " + c.object->name() +
                              " reaches " + hit.describe());
                break;
            }
        }
    }
    eng::Rect banner = s.banner();
    for (auto& c : open) {
        for (auto& d : open)
            if (&c < &d && overlap(c.rect, d.rect) && !isUnder(*c.object, *d.object) &&
                !isUnder(*d.object, *c.object))
                out.push_back(at + c.object->name() + " and " + d.object->name() + " overlap");
        if (overlap(c.rect, banner))
            out.push_back(at + c.object->name() + " lies in the banner's place");
    }
    return out;
}

/// Where a control takes a finger: its drawn rectangle grown by its reach (UiSystem's rule).
eng::Rect hitBox(const Screen::Element& c) {
    float s = 1;
    for (auto& b : c.object->behaviours())
        if (auto* k = dynamic_cast<const eng::Control*>(b.get()); k && k->enabled())
            s = std::max(s, std::min(k->hitScale, eng::Control::kMaxHitScale));
    eng::Vec2 m = c.rect.centre();
    return {m.x - c.rect.w * s / 2, m.y - c.rect.h * s / 2, c.rect.w * s, c.rect.h * s};
}

float gapBetween(const eng::Rect& a, const eng::Rect& b) {
    float dx = std::max({0.0f, b.x - (a.x + a.w), a.x - (b.x + b.w)});
    float dy = std::max({0.0f, b.y - (a.y + a.h), a.y - (b.y + b.h)});
    return std::max(dx, dy);
}

std::map<std::string, std::map<std::string, std::pair<float, float>>> g_thumbSizes;
bool g_checkThumbs = false;

/// The thumb rule on a phone's shape: each open control answers a finger anywhere in a square
/// of kThumbCss about its middle, and two controls' hit areas keep kGapCss apart. Sizes in
/// CSS pixels. The problems, one a line; `sizes` gets each control's hit area.
std::vector<std::string> thumbProblems(Screen& s, const std::string& at,
                                       std::map<std::string, std::pair<float, float>>* sizes) {
    std::vector<std::string> out;
    if (!s.a.cssW) return out;
    float css = float(s.a.cssW) / float(s.a.w);  // CSS pixels per window pixel
    std::vector<eng::UiElement> all;
    s.ui().collectElements(all);
    std::vector<Screen::Element> open;
    for (auto& c : s.controls())
        if (!coveringPanel(all, *c.object, c.rect) && inside(c.rect, s.window())) open.push_back(c);
    auto cssText = [&](float v) { return std::to_string(std::lround(v)); };
    for (auto& c : open) {
        eng::Rect box = hitBox(c);
        if (sizes) {
            auto& e = (*sizes)[c.object->name()];
            float w = box.w * css, h = box.h * css;
            if (e.first == 0 || w * h < e.first * e.second) e = {w, h};
        }
        float half = kThumbCss / css / 2;
        eng::Vec2 m = c.rect.centre();
        bool reached = true;
        for (int i = -3; i <= 3 && reached; ++i)
            for (int j = -3; j <= 3 && reached; ++j) {
                eng::Vec2 p{m.x + half * float(i) / 3, m.y + half * float(j) / 3};
                eng::Hit hit = s.ui().hitAt(p);
                reached = hit.control && &hit.control->gameObject() == c.object;
            }
        if (!reached)
            out.push_back(at + c.object->name() + ": hit area " + cssText(box.w * css) + "x" +
                          cssText(box.h * css) + " CSS px does not take a 48x48 thumb");
        for (auto& d : open) {
            if (&c >= &d || isUnder(*c.object, *d.object) || isUnder(*d.object, *c.object))
                continue;
            float gap = gapBetween(box, hitBox(d)) * css;
            if (gap < kGapCss)
                out.push_back(at + c.object->name() + " and " + d.object->name() + ": " +
                              cssText(gap) + " CSS px between their hit areas");
        }
    }
    return out;
}

/// Everything a level's layout must hold on the screen as it is now; the problems, one a line.
std::vector<std::string> problems(Screen& s, int level, const char* state) {
    std::string at = where(s.a, level, state);
    std::vector<std::string> out = controlProblems(s, at);
    if (g_checkThumbs)
        for (auto& p : thumbProblems(s, at, &g_thumbSizes[s.a.name])) out.push_back(p);
    // The pause panel, while it is up, waits wholly out of sight (a tall canvas has room above
    // the picture where a panel parked just over 720 would show).
    if (eng::Ref panel = s.g.find("Panel2")) {
        const eng::Animator* slide = panel->get<eng::Animator>();
        if (slide && !slide->getBool("PanelSlideDown") && !slide->isInTransition()) {
            std::vector<eng::UiElement> all;
            s.ui().collectElements(all);
            for (const eng::UiElement& e : all)
                if (e.object == panel.get() && overlap(e.rect, s.window()))
                    out.push_back(at + "the pause panel " + text(e.rect) + " shows while it is up");
        }
    }
    auto controls = s.controls();
    eng::Rect pic = s.picture(), banner = s.banner();
    // What the level needs: on the picture, clear of the controls and the banner.
    for (const Needed& n : neededThings(s.g, level)) {
        eng::Rect r;
        if (!s.worldRect(*n.object, r)) continue;
        // Level 25's real exit lies past the right edge by design: walking on past "THE END".
        bool offByDesign = level == 25 && n.what == "tag:levelclear" && r.x >= pic.x + pic.w - 1;
        if (offByDesign) continue;
        // On 20 and 29 the camera follows the character: what is out of view comes into it.
        bool following = level == 20 || level == 29;
        if (following && !overlap(r, pic)) continue;
        if (!following && !inside(r, pic))
            out.push_back(at + n.what + " " + text(r) + " is not wholly on the picture");
        if (overlap(r, banner)) out.push_back(at + n.what + " lies in the banner's place");
        for (auto& c : controls) {
            // Level 19's invisible paper waits behind the pause control: that is the trick.
            if (level == 19 && n.what == "tag:paper" && c.object->name() == "PauseButton") continue;
            if (overlap(r, c.rect))
                out.push_back(at + n.what + " " + text(r) + " lies under " + c.object->name() +
                              " " + text(c.rect));
        }
    }
    // What shows over the level for a while (the skin notice, level 17's "Enter" at its second
    // door) covers nothing the level needs, its hazards and floors included.
    std::vector<eng::UiElement> shown;
    s.ui().collectElements(shown);
    std::vector<Needed> under = neededThings(s.g, level);
    for (const char* tag : {"spike", "ground", "ground2", "ground3", "ground4", "ground5"}) {
        std::vector<eng::Ref> all;
        s.g.engine.world().findAllByTag(tag, all);
        for (eng::Ref r : all) under.push_back({std::string("tag:") + tag, r.get()});
    }
    for (const eng::UiElement& e : shown) {
        if (e.object->name() != "Ch2Notice" && e.object->name() != "Door2Button") continue;
        if (!inside(e.rect, s.window()))
            out.push_back(at + e.object->name() + " " + text(e.rect) + " is partly off screen");
        for (const Needed& n : under) {
            eng::Rect r;
            if (!n.object->activeInHierarchy() || !s.worldRect(*n.object, r) || !overlap(r, pic))
                continue;
            if (overlap(r, e.rect))
                out.push_back(at + e.object->name() + " " + text(e.rect) + " covers " + n.what +
                              " " + n.object->name() + " " + text(r));
        }
    }
    return out;
}

/// Where level art is drawn: every sprite that belongs to something solid or deadly (an object
/// with a collider, or under one), the character aside.
std::vector<eng::Rect> levelArt(Screen& s) {
    std::vector<eng::Rect> out;
    s.g.engine.world().visitActive([&](eng::GameObject& o) {
        bool solid = false;
        for (const eng::GameObject* at = &o; at && !solid; at = at->parent().get()) {
            if (at->tag() == "player") return true;
            solid = at->get<eng::Collider2D>() != nullptr;
        }
        if (!solid || !o.get<eng::Sprite>() || !o.get<eng::Sprite>()->enabled()) return true;
        eng::Vec2 lo, hi;
        // Its own sprite only: children are visited on their own.
        for (auto& b : o.behaviours())
            if (auto* sp = dynamic_cast<const eng::Sprite*>(b.get()); sp && sp->enabled()) {
                eng::Vec2 half = sp->size * 0.5f;
                eng::Vec2 sc = o.lossyScale();
                half = {std::fabs(half.x * sc.x), std::fabs(half.y * sc.y)};
                float r = std::max(half.x, half.y);  // rotation: the round box around it
                if (o.rotation() == 0) r = 0;
                eng::Vec2 c = o.position().xy();
                lo = r ? eng::Vec2{c.x - r, c.y - r} : eng::Vec2{c.x - half.x, c.y - half.y};
                hi = r ? eng::Vec2{c.x + r, c.y + r} : eng::Vec2{c.x + half.x, c.y + half.y};
                // Only what shows on the picture: the world is cut off at its edges.
                eng::Rect box = s.toScreen(lo, hi), pic = s.picture();
                float x0 = std::max(box.x, pic.x), y0 = std::max(box.y, pic.y);
                float x1 = std::min(box.x + box.w, pic.x + pic.w);
                float y1 = std::min(box.y + box.h, pic.y + pic.h);
                if (x1 > x0 && y1 > y0) out.push_back({x0, y0, x1 - x0, y1 - y0});
            }
        return true;
    });
    return out;
}

/// An opaque picture drawn after element `from` covers all of `ink` (the text there is hidden).
bool hiddenBelow(const std::vector<eng::UiElement>& all, std::size_t from, eng::Rect ink) {
    for (std::size_t k = from + 1; k < all.size(); ++k) {
        const eng::Image* img = all[k].object->get<eng::Image>();
        if (img && img->enabled() && img->colour.a >= 0.99f && inside(ink, all[k].rect))
            return true;
    }
    return false;
}

/// Titles and other free text (not on a panel of its own) clear of level art; a panel that holds
/// text hides whatever text lies under it.
std::vector<std::string> textProblems(Screen& s, const std::string& at) {
    std::vector<std::string> out;
    std::vector<eng::UiElement> all;
    s.ui().collectElements(all);
    std::vector<eng::Rect> art = levelArt(s);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const eng::UiElement& e = all[i];
        const eng::Label* l = e.object->get<eng::Label>();
        if (!l || !l->enabled() || l->text.empty() || l->colour.a <= 0) continue;
        eng::Rect ink;
        if (!eng::labelInk(s.target.renderer(), *l, e, ink)) continue;
        if (!overlap(ink, s.window())) continue;
        if (!inside(ink, s.window()))
            out.push_back(at + "\"" + l->text + "\" " + text(ink) + " runs off screen");
        // Text on a panel or a control sits on its own ground.
        bool grounded = false;
        for (const eng::GameObject* up = e.object; up && !grounded; up = up->parent().get())
            grounded =
                hasControl(*up) || (up->get<eng::Image>() && up->get<eng::Image>()->enabled());
        if (!grounded)
            for (const eng::Rect& r : art)
                if (overlap(ink, r)) {
                    out.push_back(at + "\"" + l->text + "\" " + text(ink) +
                                  " runs into level art " + text(r));
                    break;
                }
        // A panel drawn later over this text must hide it.
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const eng::UiElement& p = all[j];
            const eng::Image* img = p.object->get<eng::Image>();
            if (!img || !img->enabled() || !img->blocksPointer || hasControl(*p.object)) continue;
            if (isUnder(*e.object, *p.object) || !overlap(ink, p.rect)) continue;
            bool holdsText = false;
            for (std::size_t k = j + 1; k < all.size() && !holdsText; ++k)
                holdsText = isUnder(*all[k].object, *p.object) && all[k].object->get<eng::Label>();
            if (holdsText && img->colour.a < 0.99f && !hiddenBelow(all, i, ink))
                out.push_back(at + "\"" + l->text + "\" shows through " + p.object->name());
            // Half under a panel reads as a fault: a panel hides all of a text or none of it.
            if (img->colour.a >= 0.99f && !inside(ink, p.rect))
                out.push_back(at + "\"" + l->text + "\" " + text(ink) + " is cut by " +
                              p.object->name());
        }
    }
    return out;
}

void click(GameHarness& g, const char* name, int level) {
    eng::Ref o = g.find(name);
    ASSERT_TRUE(o) << name;
    ASSERT_TRUE(g.system<eng::UiSystem>().pressObject(o, 41)) << name << " on level " << level;
    g.frames(1);
    g.system<eng::UiSystem>().releasePointer(41);
    g.frames(1);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (auto& l : lines) s += l + "\n";
    return s;
}

std::vector<std::string> levelProblemsAt(const Aspect* aspects, std::size_t n) {
    GameHarness g;
    std::vector<std::string> all;
    for (const Aspect& a : std::span(aspects, n)) {
        Screen s{g, a};
        g.system<eng::UiSystem>().setWindowSize(a.w, a.h);
        g.engine.prefs().deleteKey("ch2");  // level 12 shows its skin notice at every aspect
        for (int level = 1; level <= 30; ++level) {
            // A level entered straight after a paused one would start with time stopped.
            g.engine.clock().timeScale = 1;
            // The skin notice shows at the first start from level 12 on, whichever it is.
            if (level >= 12) g.engine.prefs().deleteKey("ch2");
            g.enterLevel(level);
            g.seconds(1.5f);
            auto add = [&](const std::vector<std::string>& p) {
                all.insert(all.end(), p.begin(), p.end());
            };
            add(problems(s, level, "at start"));
            add(textProblems(s, where(a, level, "at start")));
            if (level == 4) {
                eng::Ref paper = g.findTag("paper");
                for (eng::Vec2 place : {eng::Vec2{18.18f, -7.05f}, eng::Vec2{-3.65f, 9.46f},
                                        eng::Vec2{-17.28f, -5.76f}}) {
                    paper->setPosition(place);
                    add(problems(s, level, "with the paper at a random place"));
                }
            }
            if (level == 20) {
                // Zoomed in: stand under the paper, on the floor beneath it, and let the camera
                // settle; the paper shows at the top of the view.
                g.findTag("player")->setPosition(g.findTag("paper")->position().xy() -
                                                 eng::Vec2{0, 3.2f});
                g.seconds(1.5f);
                add(problems(s, level, "under the paper"));
                add(textProblems(s, where(a, level, "under the paper")));
            }
            if (eng::Ref door2 = g.findTag("door2")) {
                // At the second door its "Enter" shows.
                g.findTag("player")->setPosition(door2->position().xy());
                g.seconds(0.5f);
                add(problems(s, level, "at the second door"));
                g.enterLevel(level);
                g.seconds(1.5f);
            }
            if (level == 29) {
                // The camera follows: stand at the door and let it settle.
                g.findTag("player")->setPosition(g.find("Door")->position().xy() -
                                                 eng::Vec2{2.5f, 0.5f});
                g.seconds(1.5f);
                add(problems(s, level, "at the door"));
            }
            // Paused on the levels played that way, on 18 and 26 with their panel controls, and
            // on 12 while its skin notice still shows.
            if (level == 12 || level == 14 || level == 16 || level == 21 || level == 27 ||
                level == 18 || level == 26) {
                click(g, "PauseButton", level);
                g.seconds(1);
                add(problems(s, level, "paused"));
                add(textProblems(s, where(a, level, "paused")));
                if (level == 27) {
                    // The back key builds stairs while paused: where its recorded solution
                    // builds its three, they are all seen and clear of the controls.
                    for (eng::Vec2 at : {eng::Vec2{-13.63f, -0.2f}, eng::Vec2{-10.47f, 1.84f},
                                         eng::Vec2{-7.35f, 3.88f}}) {
                        g.findTag("player")->setPosition(at);
                        g.engine.input().setKey(eng::Key::Escape, true);
                        g.frames(1);
                        g.engine.input().setKey(eng::Key::Escape, false);
                        g.frames(1);
                    }
                    EXPECT_EQ(g.allNamed("pvtstairs").size(), 3u) << a.name;
                    add(problems(s, level, "with its stairs built"));
                }
            }
            // The hint panel hides what lies under it.
            g.enterLevel(level);
            g.frames(5);
            click(g, "HintButton", level);
            g.seconds(0.5f);
            add(textProblems(s, where(a, level, "with the hint")));
            if (g_checkThumbs)
                add(thumbProblems(s, where(a, level, "with the hint"), &g_thumbSizes[a.name]));
        }
    }
    g.system<eng::UiSystem>().setWindowSize(1280, 720);
    return all;
}

TEST(Layout, EveryLevelAtEveryAspect) {
    auto all = levelProblemsAt(kAspects, std::size(kAspects));
    EXPECT_TRUE(all.empty()) << all.size() << " problems:\n" << joined(all);
}

/// The menu's views at one aspect, from a fresh menu start: the problems, one a line.
std::vector<std::string> menuProblems(GameHarness& g, Screen& s) {
    std::vector<std::string> out;
    auto check = [&](const char* view) {
        std::string at = std::string(s.a.name) + " menu " + view + ": ";
        auto add = [&](const std::vector<std::string>& p) {
            out.insert(out.end(), p.begin(), p.end());
        };
        add(controlProblems(s, at));
        if (g_checkThumbs) add(thumbProblems(s, at, &g_thumbSizes[s.a.name]));
        add(textProblems(s, at));
    };
    auto press = [&](const char* name) {
        eng::Ref o = g.find(name);
        EXPECT_TRUE(o && g.system<eng::UiSystem>().pressObject(o, 41)) << s.a.name << " " << name;
        g.frames(1);
        g.system<eng::UiSystem>().releasePointer(41);
        g.seconds(0.6f);  // slides settle
    };
    for (bool unlocked : {false, true}) {
        g.engine.prefs().setInt("ch2", unlocked ? 1 : 0);
        g.engine.requestScene(0);
        g.seconds(0.5f);
        if (!unlocked) {
            check("at start");
            press("More");
            check("with the side panel out");
            // It holds the leaderboard and the follow link, wholly on screen beside the menu.
            eng::Rect side = screenRect(*g.find("SidePanel"));
            for (const char* name : {"Leaderboard", "Follow", "Back"})
                EXPECT_TRUE(inside(screenRect(*g.find(name)), side)) << s.a.name << " " << name;
            for (const char* name : {"Play", "NewGame", "OptionsButton", "More"})
                EXPECT_FALSE(overlap(screenRect(*g.find(name)), side)) << s.a.name << " " << name;
            press("Back");
            check("with the side panel back");
            EXPECT_FALSE(overlap(screenRect(*g.find("Leaderboard")), s.window())) << s.a.name;
        }
        press("OptionsButton");
        check(unlocked ? "options, every skin open" : "options");
        if (unlocked) continue;
        press("EraseButton");
        check("asking before erasing");
        press("Cancel");
        press("ControlsButton");
        check("controls");
        press("CloseControls");
    }
    return out;
}

std::vector<std::string> menuProblemsAt(const Aspect* aspects, std::size_t n) {
    GameHarness g;
    std::vector<std::string> all;
    for (const Aspect& a : std::span(aspects, n)) {
        Screen s{g, a};
        g.system<eng::UiSystem>().setWindowSize(a.w, a.h);
        auto p = menuProblems(g, s);
        all.insert(all.end(), p.begin(), p.end());
    }
    g.system<eng::UiSystem>().setWindowSize(1280, 720);
    return all;
}

TEST(Layout, TheMenuAtEveryAspect) {
    auto all = menuProblemsAt(kAspects, std::size(kAspects));
    EXPECT_TRUE(all.empty()) << all.size() << " problems:\n" << joined(all);
}

void printThumbSizes() {
    for (auto& [shape, controls] : g_thumbSizes) {
        std::printf("%s\n", shape.c_str());
        for (auto& [name, wh] : controls)
            std::printf("  %-16s %5.0f x %-5.0f\n", name.c_str(), wh.first, wh.second);
    }
    g_thumbSizes.clear();
}

// The thumb rule on the landscape phones' shapes, with every level as above (its controls, the
// pause panel, the hint panel). It prints the table of hit-area sizes (CSS pixels).
TEST(Layout, EveryLevelControlTakesAThumbOnALandscapePhone) {
    g_checkThumbs = true;
    auto all = levelProblemsAt(kPhones, 2);
    g_checkThumbs = false;
    printThumbSizes();
    EXPECT_TRUE(all.empty()) << all.size() << " problems:\n" << joined(all);
}

// And on the upright phones, where the controls and the pause panel have their own places and
// sizes.
TEST(Layout, EveryLevelControlTakesAThumbOnAnUprightPhone) {
    g_checkThumbs = true;
    auto all = levelProblemsAt(kPhones + 2, 2);
    g_checkThumbs = false;
    printThumbSizes();
    EXPECT_TRUE(all.empty()) << all.size() << " problems:\n" << joined(all);
}

// The thumb rule on the menus' every view (the main menu, its side panel, the options, the
// erase dialog, the controls page) on all four phones, lying down and upright (the levels'
// controls are the two tests above). It prints the table of hit-area sizes.
TEST(Layout, EveryControlTakesAThumbOnAPhone) {
    g_checkThumbs = true;
    auto all = menuProblemsAt(kPhones, std::size(kPhones));
    g_checkThumbs = false;
    printThumbSizes();
    EXPECT_TRUE(all.empty()) << all.size() << " problems:\n" << joined(all);
}

TEST(Layout, ThePausePanelShowsOnlyTheControlsTheLevelUses) {
    GameHarness g;
    for (int level = 1; level <= 30; ++level) {
        g.enterLevel(level);
        bool counters = level == 18, disc = level == 26;
        EXPECT_EQ(bool(g.find("LeftCount")), counters) << level;
        EXPECT_EQ(bool(g.find("RightCount")), counters) << level;
        EXPECT_EQ(bool(g.find("uired")), disc) << level;
        for (const char* name : {"Resume", "Restart", "Home"}) EXPECT_TRUE(g.find(name)) << level;
    }
}

}  // namespace
}  // namespace game::test
