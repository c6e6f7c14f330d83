// uniqid.txt as the update check reads it (uniqid). An existing file is used whatever it holds,
// without its surrounding blanks, and is never rewritten; a blank one gives 28 fresh digits.

#include <string>

#include "fuzz_support.h"
#include "random.h"
#include "update.h"

namespace {

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\f\v";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool twenty_eight_digits(const std::string& id) {
    if (id.size() != 28) return false;
    for (char c : id)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TempDir dir;
    static SeededRandom random(7);
    const std::string content(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path file = dir.path() / "uniqid.txt";
    write_bytes(file, data, size);

    const std::string id = uniqid(dir.path(), random);
    const std::string expected = trimmed(content);
    if (expected.empty())
        expect(twenty_eight_digits(id), "a blank uniqid.txt did not give 28 digits");
    else
        expect(id == expected, "the identifier is not the file's trimmed content");
    expect(read_text_file(file) == content, "an existing uniqid.txt was rewritten");
    if (!expected.empty()) expect(uniqid(dir.path(), random) == id, "a second read gave another identifier");
    return 0;
}
