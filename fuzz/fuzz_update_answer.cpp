// The update service's answer as the update check reads it (get_update_url). Only an answer that
// starts with "https" is offered, and then whole; every other answer means no newer version.

#include <optional>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "random.h"
#include "update.h"

namespace {

// Answers every query with the fuzz input and remembers the query.
class AnsweringHttp : public HttpClient {
public:
    std::optional<std::string> get(const std::string& url) override {
        asked = url;
        return answer;
    }
    std::optional<std::string> answer;
    std::string asked;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TempDir dir;
    static SeededRandom random(7);
    static const bool id_written = (write_text_file(dir.path() / "uniqid.txt", "1234"), true);
    expect(id_written, "no identifier");

    AnsweringHttp http;
    http.answer = std::string(reinterpret_cast<const char*>(data), size);
    std::ostringstream out;
    UpdateQueryOptions options;
    options.system = "Linux";
    std::optional<std::string> url = get_update_url(http, dir.path(), random, out, options);

    expect(http.asked == options.api_url + "&version=" + std::string(settings::version) + "&program=vx-linux&u=1234",
           "the query is not the one the service expects");
    const bool offered = http.answer->size() >= 5 && http.answer->compare(0, 5, "https") == 0;
    expect(url.has_value() == offered, "an answer was offered or refused against the rule");
    if (url) expect(*url == *http.answer, "the offered address is not the whole answer");
    expect(out.str().empty(), "the check printed something on Linux");
    return 0;
}
