// A build without a network of its own: every exchange goes unanswered.
#include "engine/sdk/board/board_client.hpp"

namespace eng::board {

HttpCall defaultHttp() {
    return [](const HttpRequest&) { return HttpResponse{}; };
}

}  // namespace eng::board
