/*
 * Runs the curl HTTP client, and the update check on top of it, against a small server in the same
 * process, so real sockets and time limits are used without an outside network. A test registers
 * replies by path, sends requests from its own thread, then inspects the targets the server thread
 * recorded; one mutex guards both tables. The fixture gives each test a new server, client,
 * temporary directory and seeded random source.
 */
#include "platform/curl_http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "random.h"
#include "support/fakes.h"
#include "update.h"

namespace {

// A one-thread HTTP/1.1 server on 127.0.0.1 for these tests: answers each request by its path
// (query left out) from a table, one connection at a time, and remembers the requested targets.
class TinyServer {
public:
    // The tests fill this by position, so the order of the fields matters.
    struct Reply {
        std::string status = "200 OK";
        std::string body;
        std::string extra_headers;  // each ending in "\r\n"
        bool hang = false;          // never answer; hold the connection until the server stops
    };

    TinyServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname reads the choice back, and url()
        // builds addresses from it.
        addr.sin_port = 0;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0)
            throw std::runtime_error("test server cannot listen");
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, once the socket listens and the port is known. A client that connects
        // before the thread accepts waits in the listen queue.
        thread_ = std::thread([this] { serve(); });
    }

    ~TinyServer() {
        // The flag has to be set before the join, or serve() would never end. The socket is closed
        // after the join because the thread polls it until then.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }

    void on(const std::string& path, Reply reply) {
        std::lock_guard lock(mutex_);
        // Registering a path again replaces its earlier reply.
        replies_[path] = std::move(reply);
    }

    std::string url(const std::string& target) const { return "http://127.0.0.1:" + std::to_string(port_) + target; }

    std::vector<std::string> targets() {
        std::lock_guard lock(mutex_);
        // A copy made under the lock, so the caller can examine it while the server thread goes on
        // recording.
        return targets_;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 20 ms limit brings the loop back to stop_ regularly; a blocking accept would
            // keep the destructor waiting for a client that never comes.
            if (::poll(&p, 1, 20) <= 0) continue;
            int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) continue;
            answer(client);
            ::close(client);
        }
    }

    void answer(int client) {
        std::string request;
        char buf[4096];
        // A request may arrive in several pieces, so reading goes on until the blank line that
        // ends the headers. A request body is not waited for.
        while (request.find("\r\n\r\n") == std::string::npos && !stop_) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(client, buf, sizeof buf, 0);
            // The client closed or the read failed: nothing is recorded or answered, and serve()
            // closes the connection.
            if (n <= 0) return;
            request.append(buf, static_cast<std::size_t>(n));
        }
        std::istringstream first_line(request);
        std::string method, target;
        first_line >> method >> target;
        Reply reply{"404 Not Found", "<html><body>404 Not Found</body></html>", "", false};
        {
            // The lock covers just the lookup. Held through a hanging reply, it would block on()
            // and targets() in the test thread.
            std::lock_guard lock(mutex_);
            targets_.push_back(target);
            // Without a '?' find gives npos and substr keeps the whole target, so
            // "/api.php?what=update" and "/api.php" both look up "/api.php". The full target was
            // recorded above, query included.
            auto found = replies_.find(target.substr(0, target.find('?')));
            if (found != replies_.end()) reply = found->second;
        }
        if (reply.hang) {
            while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return;
        }
        // Content-Length tells the client where the body ends, and each connection carries one
        // request. The extra headers come before the blank line, hence their own line ends.
        // MSG_NOSIGNAL makes sending to a client that has gone fail without a SIGPIPE ending the
        // test program.
        std::string response = "HTTP/1.1 " + reply.status + "\r\nContent-Type: text/plain; charset=utf-8\r\n" +
                               "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n" +
                               reply.extra_headers + "\r\n" + reply.body;
        ::send(client, response.data(), response.size(), MSG_NOSIGNAL);
    }

    int fd_ = -1;
    int port_ = 0;
    // Written by the test thread and read by the server thread without the mutex, hence atomic.
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::vector<std::string> targets_;
    std::thread thread_;
};

// A port on which nothing listens: bound once, then let go.
int free_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct CurlHttpTest : ::testing::Test {
    TinyServer server;
    CurlHttp http{2.0};
    TempDir dir;
    SeededRandom random{5};
    std::ostringstream out;

    // The whole update check, pointed at the test server.
    std::optional<std::string> update_url() {
        // This address already has a query, so the check has to add its own parameters with '&'.
        UpdateQueryOptions options{server.url("/api.php?what=update&lang=en_US"), "Linux"};
        return get_update_url(http, dir.path(), random, out, options);
    }
};

TEST_F(CurlHttpTest, DownloadAddressIsOfferedWholeWithItsLineBreak) {
    const std::string address = "https://example.org/velmora-0.1.42.tar.gz\n";
    server.on("/api.php", {"200 OK", address, "", false});

    EXPECT_EQ(http.get(server.url("/api.php")), address);
    EXPECT_EQ(update_url(), address);

    auto targets = server.targets();
    // One request from the plain get, one from the check; the second is examined below.
    ASSERT_EQ(targets.size(), 2u);
    const std::string head = "/api.php?what=update&lang=en_US&version=0.1.41&program=vx-linux&u=";
    // rfind from position 0 can match only at the start, so this is a prefix test. What follows
    // "u=" must equal the id file in the test's directory.
    ASSERT_EQ(targets[1].rfind(head, 0), 0u) << targets[1];
    EXPECT_EQ(targets[1].substr(head.size()), read_text_file(dir.path() / "uniqid.txt"));
}

TEST_F(CurlHttpTest, PlainHttpAnswerReachesTheCheckButIsDiscarded) {
    server.on("/api.php", {"200 OK", "http://example.org/velmora.zip", "", false});
    EXPECT_EQ(http.get(server.url("/api.php")), "http://example.org/velmora.zip");
    // The client hands over any body; refusing an address that is not https is the check's part.
    EXPECT_EQ(update_url(), std::nullopt);
}

TEST_F(CurlHttpTest, ErrorPageGivesItsBodyAndTheCheckDiscardsIt) {
    // Nothing registered: the server answers 404 with an HTML page.
    EXPECT_EQ(http.get(server.url("/api.php")), "<html><body>404 Not Found</body></html>");
    EXPECT_EQ(update_url(), std::nullopt);
}

TEST_F(CurlHttpTest, NoServerGivesNothing) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(http.get("http://127.0.0.1:" + std::to_string(free_port()) + "/api.php"), std::nullopt);
    EXPECT_LT(seconds_since(start), 2.0);
}

TEST_F(CurlHttpTest, SlowServerRunsIntoTheTimeOut) {
    server.on("/api.php", {"200 OK", "", "", true});
    CurlHttp quick(0.5);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(quick.get(server.url("/api.php")), std::nullopt);
    double took = seconds_since(start);
    // The lower bound shows that the client really waited and did not fail at once; 0.4 leaves
    // some slack below the 0.5 s limit.
    EXPECT_GE(took, 0.4);
    EXPECT_LT(took, 2.5);  // well under the usual 3 s: the short limit was applied
}

TEST_F(CurlHttpTest, RedirectToPlainHttpIsNotFollowed) {
    server.on("/api.php", {"302 Found", "", "Location: " + server.url("/elsewhere") + "\r\n", false});
    // Following the redirect would return this body and record a second target, so either check
    // below would notice.
    server.on("/elsewhere", {"200 OK", "https://example.org/trap\n", "", false});
    EXPECT_EQ(http.get(server.url("/api.php")), std::nullopt);
    EXPECT_EQ(server.targets(), std::vector<std::string>{"/api.php"});
}

TEST_F(CurlHttpTest, UnsupportedSchemeGivesNothing) {
    // libcurl can read file: addresses itself, so a client that let them through could return a
    // local file's contents.
    EXPECT_EQ(http.get("file:///etc/hostname"), std::nullopt);
    EXPECT_EQ(http.get("not a url"), std::nullopt);
}

}  // namespace
