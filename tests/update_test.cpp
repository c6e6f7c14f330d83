/*
 * Checks the query for a newer version: which address is asked, which identifier it carries, and
 * which answers are passed on as a download address. A fake client records each address and
 * returns a fixed answer, so no network is needed. Control runs from the system name, through the
 * stored or freshly drawn digits, to one request and then to the test of its answer. Each test has
 * its own temporary directory, in which the identifier file is at first absent.
 */
#include "update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "random.h"
#include "settings.h"
#include "support/fakes.h"

namespace {

// Answers every query with one fixed answer and remembers the addresses asked.
class FakeHttp : public HttpClient {
public:
    explicit FakeHttp(std::optional<std::string> answer = std::nullopt) : answer(std::move(answer)) {}
    std::optional<std::string> get(const std::string& url) override {
        urls.push_back(url);
        return answer;
    }
    std::optional<std::string> answer;
    std::vector<std::string> urls;
};

// Everything that precedes the identifier in a Linux query. Tests compare it together with an
// expected identifier, or cut it off with substr to get the identifier alone.
const std::string query_head = std::string(settings::API_NEW_VERSION_URL) + "&version=0.1.41&program=vx-linux&u=";

struct UpdateTest : ::testing::Test {
    TempDir dir;
    // Members are initialised in declaration order, and each path builds on the one before. The
    // directory does not exist yet, so the first query has to create it along with the file.
    std::filesystem::path data_dir = dir.path() / ".velmora";
    std::filesystem::path id_file = data_dir / "uniqid.txt";
    SeededRandom random{7};
    std::ostringstream out;
    // Names the system explicitly, so these tests do not depend on the one they run on.
    UpdateQueryOptions linux_options{std::string(settings::API_NEW_VERSION_URL), "Linux"};

    std::optional<std::string> check(FakeHttp& http) {
        return get_update_url(http, data_dir, random, out, linux_options);
    }
};

// True for an empty string too, which is why callers check the length separately.
bool all_digits(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TEST_F(UpdateTest, FirstQueryMakesAndKeepsTheIdentifier) {
    FakeHttp http;
    check(http);
    ASSERT_EQ(http.urls.size(), 1u);
    std::string id = read_text_file(id_file);
    EXPECT_EQ(id.size(), 28u);
    EXPECT_TRUE(all_digits(id)) << id;
    EXPECT_EQ(http.urls[0], query_head + id);
    EXPECT_EQ(http.urls[0].rfind("https://", 0), 0u);
    // The base address already holds a question mark, so further parameters can be joined with an
    // ampersand.
    EXPECT_NE(http.urls[0].find("/api.php?what=update&lang=en_US&version="), std::string::npos);

    // The next start sends the same digits, whatever the random source says now.
    SeededRandom other(99);
    FakeHttp again;
    get_update_url(again, data_dir, other, out, linux_options);
    EXPECT_EQ(again.urls, http.urls);
    EXPECT_EQ(read_text_file(id_file), id);
}

TEST_F(UpdateTest, IdentifierDigitsComeFromTheRandomSource) {
    SeededRandom a(3), b(3), c(4);
    TempDir d1, d2, d3;
    // Each call needs its own directory: in a shared one the second call would find the first
    // identifier stored and draw nothing.
    std::string id1 = uniqid(d1.path(), a), id2 = uniqid(d2.path(), b), id3 = uniqid(d3.path(), c);
    EXPECT_EQ(id1, id2);
    EXPECT_NE(id1, id3);
    // Every digit turns up across a few identifiers: the draws cover 0..9.
    std::string many;
    // A new directory per round forces fresh digits, while c keeps its state from round to round.
    // Five identifiers of 28 digits give 140 draws.
    for (int i = 0; i < 5; ++i) {
        TempDir d;
        many += uniqid(d.path(), c);
    }
    for (char digit = '0'; digit <= '9'; ++digit) EXPECT_NE(many.find(digit), std::string::npos) << digit;
}

struct StoredIdCase {
    const char* name;
    std::string file;
    std::string sent;
};

// Outer blanks are cut before encoding, but a blank inside stays and becomes %20. Letters, digits
// and the marks - _ . ~ pass unchanged, while the other characters here become a percent sign and
// two hex digits per byte, so a two-byte UTF-8 character gives two such groups.
TEST_F(UpdateTest, AnExistingFileIsSentTrimmedAndEncodedAndLeftAsItIs) {
    const StoredIdCase cases[] = {
        {"digits between blanks", "  1234 \n", "1234"},
        {"anything at all", "abc-XYZ_1.2~", "abc-XYZ_1.2~"},
        {"a hostile identifier is percent-encoded", "a b&c", "a%20b%26c"},
        {"query characters", "x=1#y?z/%", "x%3D1%23y%3Fz%2F%25"},
        {"non-ASCII bytes", "\xc3\xa9", "%C3%A9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the fixture's directory, so each one overwrites the file left by the
        // case before.
        write_text_file(id_file, c.file);
        FakeHttp http;
        check(http);
        ASSERT_EQ(http.urls.size(), 1u);
        EXPECT_EQ(http.urls[0], query_head + c.sent);
        EXPECT_EQ(read_text_file(id_file), c.file);
    }
}

TEST_F(UpdateTest, ABlankFileIsNotRewrittenSoEachStartSendsFreshDigits) {
    write_text_file(id_file, " \n");
    // Both queries draw from the fixture's one random source. Its state moves on between them, so
    // the second identifier differs although the seed is fixed.
    FakeHttp first, second;
    check(first);
    check(second);
    std::string id1 = first.urls.at(0).substr(query_head.size());
    std::string id2 = second.urls.at(0).substr(query_head.size());
    EXPECT_EQ(id1.size(), 28u);
    EXPECT_TRUE(all_digits(id1));
    EXPECT_NE(id1, id2);
    EXPECT_EQ(read_text_file(id_file), " \n");
}

TEST_F(UpdateTest, AnUnwritableIdentifierPlaceStillGivesAnIdentifier) {
    // A directory where the file should be: it cannot be read or replaced.
    std::filesystem::create_directories(id_file);
    FakeHttp http;
    check(http);
    ASSERT_EQ(http.urls.size(), 1u);
    // Failing to store the digits does not stop the query; they are sent all the same.
    std::string id = http.urls[0].substr(query_head.size());
    EXPECT_EQ(id.size(), 28u);
    EXPECT_TRUE(std::filesystem::is_directory(id_file));
}

// No answer at all (nullopt) and an empty answer are separate inputs, though both lead to no
// offer.
struct AnswerCase {
    const char* name;
    std::optional<std::string> answer;
    std::optional<std::string> offered;
};

// The test is a case-sensitive match of the first five characters, with no trimming: a leading
// blank fails, a bare "https" passes, and a trailing newline is handed on with the address.
TEST_F(UpdateTest, OnlyAnAnswerStartingWithHttpsIsADownloadAddress) {
    const AnswerCase cases[] = {
        {"https address offered whole", "https://example.org/velmora-0.1.42.zip\n",
         "https://example.org/velmora-0.1.42.zip\n"},
        {"plain http discarded", "http://example.org/velmora.zip", std::nullopt},
        {"empty answer", "", std::nullopt},
        {"shorter than https", "http", std::nullopt},
        {"exactly https", "https", "https"},
        {"error page", "<html><body>404 Not Found</body></html>", std::nullopt},
        {"leading blank", " https://example.org/", std::nullopt},
        {"upper case", "HTTPS://example.org/", std::nullopt},
        {"no answer at all", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttp http(c.answer);
        EXPECT_EQ(check(http), c.offered);
    }
    // Discarded answers are silent; nothing is printed for them.
    EXPECT_EQ(out.str(), "");
}

TEST_F(UpdateTest, AnUnknownSystemAsksNothingAndMakesNoIdentifier) {
    // The fake holds an acceptable answer, so an empty result can come only from the system check,
    // which runs before any request.
    FakeHttp http(std::string("https://example.org/"));
    auto url = get_update_url(http, data_dir, random, out, {std::string(settings::API_NEW_VERSION_URL), "Darwin"});
    EXPECT_EQ(url, std::nullopt);
    EXPECT_TRUE(http.urls.empty());
    EXPECT_EQ(out.str(), "Platform Darwin not recognized, cannot check new version\n");
    EXPECT_FALSE(std::filesystem::exists(id_file));
}

TEST_F(UpdateTest, WindowsHasItsOwnTag) {
    FakeHttp http;
    get_update_url(http, data_dir, random, out, {"https://u.example/api.php?what=update&lang=en_US", "Windows"});
    ASSERT_EQ(http.urls.size(), 1u);
    // Searching from position 0 makes this a prefix test, as the digits that follow are not
    // spelled out here.
    EXPECT_EQ(
        http.urls[0].rfind("https://u.example/api.php?what=update&lang=en_US&version=0.1.41&program=vx-windows&u=", 0),
        0u);
}

TEST_F(UpdateTest, TheStoreEditionNeverAsksAndNeverMakesAnIdentifier) {
    FakeHttp http(std::string("https://example.org/"));
    EXPECT_EQ(check_for_update(true, &http, data_dir, random, out), std::nullopt);
    EXPECT_TRUE(http.urls.empty());
    EXPECT_FALSE(std::filesystem::exists(id_file));

    // The ordinary edition asks; this build runs on Linux.
    EXPECT_EQ(check_for_update(false, &http, data_dir, random, out), "https://example.org/");
    EXPECT_EQ(http.urls.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(id_file));
    // Without a client there is no offer, even though an identifier is stored by now.
    EXPECT_EQ(check_for_update(false, nullptr, data_dir, random, out), std::nullopt);
}

}  // namespace
