// The HTTP GET client against real servers on the loopback interface: Python's
// http.server for whole documents, and a small server in the test where a reply
// must be shaped (split headers, bare line feeds, empty bodies, broken or
// stalled connections).
#include "net/http_get.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "tests/net/session_fixture.h"
#include "tests/support/temp_dir.h"

// Passed to posix_spawnp, so the server inherits this process's environment.
extern char** environ;

namespace {

using nettest::Text;

std::string ReadFile(const std::string& path) {
    // A file that is missing or cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

std::string Request(const std::string& path, const std::string& host = "127.0.0.1") {
    // These are the exact bytes the client must send. Tests compare the server's record of a
    // request with this text.
    return "GET " + path + " HTTP/1.0\r\nHost:" + host + "\r\nAccept: */*\r\nUser-Agent: Quarvel game\r\n\r\n";
}

// Python's http.server on a port of its choosing, serving a folder.
class PythonServer {
public:
    // Spawning fails quietly. The port then stays 0, which the test checks before it goes on.
    explicit PythonServer(const std::string& folder) {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's stdout becomes the pipe and its stderr /dev/null. The child closes both of
        // its copies of the pipe, so when the parent closes its own write end, a read sees end of
        // file if the server exits.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        // Debian's own interpreter when there is one: it starts at once, where a
        // version manager's wrapper first looks for its settings.
        const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
        // Port 0 lets the system choose a port. "-u" turns off output buffering, so the startup
        // line reaches the pipe at once.
        std::vector<std::string> args = {python, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                                         "--directory", folder};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, python, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // "Serving HTTP on 127.0.0.1 port N (...) ..." within five seconds.
        std::string line;
        // Up to 500 polls of 10 ms wait for the first complete line. The loop stops at end of
        // file, on a read error, or if no child was started.
        for (int i = 0; i < 500 && pid_ > 0 && line.find('\n') == std::string::npos; ++i) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            char c[256];
            ssize_t n = ::read(out[0], c, sizeof c);
            if (n <= 0) break;
            line.append(c, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        std::size_t at = line.find(" port ");
        // Takes the number that follows " port ", which is six characters long.
        if (at != std::string::npos) port_ = std::atoi(line.c_str() + at + 6);
    }
    ~PythonServer() {
        // SIGTERM ends the server and waitpid reaps it, so no zombie is left behind.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    int Port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// A server for one connection that reads the request and then follows a script.
class ShapedServer {
public:
    // Close ends the connection normally, Reset aborts it, and Stall keeps it open without sending
    // until it is stopped or five seconds pass.
    enum class End { Close, Reset, Stall };
    struct Step {
        std::string bytes;
        int pauseMs = 20;  // after sending, so the client reads the steps apart
    };

    ShapedServer(std::vector<Step> steps, End end) : steps_(std::move(steps)), end_(end) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The address is loopback with port 0, so bind picks a free port and getsockname reads it
        // back.
        socklen_t len = sizeof a;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 2);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // The thread starts last, after every field it reads has been set.
        thread_ = std::thread([this] { Serve(); });
    }
    ~ShapedServer() {
        // Setting stop first makes a stalled or still-waiting Serve end early, so join returns
        // quickly.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int Port() const { return port_; }
    // Ends the server (a stalled one at once) and tells what it was asked.
    std::string RequestSeen() {
        stop_ = true;
        // The join makes request_ safe to read. The empty thread put in its place gives the
        // destructor something it can still join.
        thread_.join();
        thread_ = std::thread([] {});
        return request_;
    }
    bool Connected() const { return connected_; }

private:
    void Serve() {
        pollfd p{fd_, POLLIN, 0};
        // Waits up to three seconds for a client. Without one, nothing is accepted and connected_
        // stays false.
        for (int i = 0; i < 300 && !stop_; ++i)
            if (::poll(&p, 1, 10) > 0) break;
        if (stop_ || !(p.revents & POLLIN)) return;
        int c = ::accept(fd_, nullptr, nullptr);
        connected_ = true;
        char b[4096];
        // Reads for up to three seconds, until the end of the request's header.
        for (int i = 0; i < 300 && request_.find("\r\n\r\n") == std::string::npos; ++i) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 10) <= 0) continue;
            ssize_t n = ::recv(c, b, sizeof b, 0);
            if (n <= 0) break;
            request_.append(b, static_cast<std::size_t>(n));
        }
        for (const Step& s : steps_) {
            ::send(c, s.bytes.data(), s.bytes.size(), MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(s.pauseMs));
        }
        if (end_ == End::Stall)
            for (int i = 0; i < 500 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (end_ == End::Reset) {
            // A linger time of zero makes close abort the connection with a reset instead of an
            // orderly end.
            linger l{1, 0};
            ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        }
        ::close(c);
    }

    std::vector<Step> steps_;
    End end_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> connected_{false};
    std::string request_;
    std::thread thread_;
};

class HttpGet : public ::testing::Test {
protected:
    // Puts back the 60-second stall timeout, so a short one set by a test does not carry over to
    // the next.
    void TearDown() override { SetHttpStallTimeoutMs(60000); }
    // Relative file names given to the client are read back under this folder.
    testsupport::TempDir dir_;
};

TEST_F(HttpGet, ADocumentFromAnHttpServerIsStoredByteExact) {
    ASSERT_EQ(::mkdir((dir_ / "site").c_str(), 0700), 0);
    std::string body;
    // 20000 bytes that cover every byte value, followed by blank lines of both kinds. A client
    // that cut at a later blank line, or changed line ends, would store something else.
    for (int i = 0; i < 20000; ++i) body.push_back(static_cast<char>((i * 31 + i / 256) & 0xFF));
    body += "\n\n\r\n\r\nthe end";
    { std::ofstream(dir_ / "site/data.bin", std::ios::binary) << body; }
    PythonServer server(dir_ / "site");
    ASSERT_GT(server.Port(), 0) << "python3 -m http.server did not start";

    // CmdHttpGet gives 1 on success.
    EXPECT_EQ(CmdHttpGet(Text("127.0.0.1"), Text("/data.bin"), server.Port(), Text("copy.bin")), 1);
    EXPECT_EQ(ReadFile(dir_ / "copy.bin"), body);

    // The status is not examined: an error page is a body like any other.
    EXPECT_EQ(CmdHttpGet(Text("127.0.0.1"), Text("/missing"), server.Port() + 65536.0, Text("page.html")), 1);
    EXPECT_NE(ReadFile(dir_ / "page.html").find("404"), std::string::npos);
}

TEST_F(HttpGet, TheHeaderIsCutAtTheFirstEmptyLineWhereverTheReadsFall) {
    using End = ShapedServer::End;
    struct Case {
        const char* name;
        std::vector<ShapedServer::Step> steps;
        End end;
        int result;
        std::string stored;
    } cases[] = {
        {"one read", {{"HTTP/1.0 200 OK\r\nA: b\r\n\r\nBODY"}}, End::Close, 1, "BODY"},
        {"the blank line split across reads", {{"HTTP/1.0 200 OK\r\nA: b\r\n\r"}, {"\nBODY"}}, End::Close, 1, "BODY"},
        {"split between the line feeds", {{"HTTP/1.0 200 OK\r\n"}, {"\r\nB"}, {"ODY"}}, End::Close, 1, "BODY"},
        {"bare line feeds", {{"HTTP/1.0 200 OK\nX: y\n\nbody"}}, End::Close, 1, "body"},
        {"a line ending in a bare line feed, then a CR LF", {{"HTTP/1.0 200 OK\n\r\nbody"}}, End::Close, 1, "body"},
        {"only a header", {{"HTTP/1.0 204 No Content\r\n\r\n"}}, End::Close, 1, ""},
        {"empty lines later in the body stay",
         {{"HTTP/1.0 200 OK\r\n\r\nline\n\nline\r\n\r\n"}, {"\n\n tail"}},
         End::Close, 1, "line\n\nline\r\n\r\n\n\n tail"},
        {"a header that never ends stores nothing", {{"HTTP/1.0 200 OK\r\nno end"}}, End::Close, 1, ""},
        {"a broken connection keeps what came", {{"HTTP/1.0 200 OK\r\n\r\npartial"}}, End::Reset, 0, "partial"},
    };
    for (const Case& c : cases) {
        ShapedServer server(c.steps, c.end);
        // Each case gets its own file name from its index, so one case's output cannot pass for
        // another's.
        std::string file = std::string("out_") + std::to_string(&c - cases) + ".txt";
        // The Reset case is the only one expected to return 0, and it still stores the bytes that
        // arrived before the reset.
        EXPECT_EQ(HttpGetToFile("127.0.0.1", "/doc", server.Port(), file.c_str()), c.result) << c.name;
        EXPECT_EQ(ReadFile(dir_ / file), c.stored) << c.name;
        EXPECT_EQ(server.RequestSeen(), Request("/doc")) << c.name;
    }
}

TEST_F(HttpGet, AServerThatSendsNothingForTooLongEndsTheCall) {
    // 200 ms without data ends the call, while the server would hold the connection for up to five
    // seconds.
    SetHttpStallTimeoutMs(200);
    ShapedServer server({{"HTTP/1.0 200 OK\r\n\r\nsome"}}, ShapedServer::End::Stall);
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(HttpGetToFile("127.0.0.1", "/slow", server.Port(), "slow.txt"), 0);
    // Three seconds is far below the server's five-second stall, so passing here shows the
    // timeout, not the server, ended the call.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
    EXPECT_EQ(ReadFile(dir_ / "slow.txt"), "some");
}

TEST_F(HttpGet, ARequestOfAnyLengthGoesOutWhole) {
    // The path is 10001 characters long, and all of it must reach the server in the request.
    std::string path = "/" + std::string(10000, 'p');
    ShapedServer server({{"HTTP/1.0 200 OK\r\n\r\nok"}}, ShapedServer::End::Close);
    EXPECT_EQ(HttpGetToFile("127.0.0.1", path.c_str(), server.Port(), "long.txt"), 1);
    EXPECT_EQ(server.RequestSeen(), Request(path));
}

TEST_F(HttpGet, ControlBytesInHostOrPathAreRefusedBeforeAnythingIsSent) {
    struct {
        const char* host;
        const char* path;
    } cases[] = {{"127.0.0.1", "/a\r\nInjected: 1"}, {"127.0.0.1", "/a\nb"}, {"127.0.0.1", "/tab\there"},
                 {"127.0.0.1", "/del\x7f"},          {"127.0.0.1\r\nX: y", "/"}, {"127.0.0.1\n", "/"}};
    ShapedServer server({}, ShapedServer::End::Close);
    for (auto& c : cases) {
        EXPECT_EQ(HttpGetToFile(c.host, c.path, server.Port(), "injected.txt"), 0) << c.path;
        EXPECT_FALSE(Exists(dir_ / "injected.txt")) << c.path;
    }
    // An empty request and no accepted connection show that the client refused each case before
    // connecting.
    EXPECT_EQ(server.RequestSeen(), "");
    EXPECT_FALSE(server.Connected());
}

TEST_F(HttpGet, NoServerGivesZeroAndNoFile) {
    // An unresolvable host, an empty host and a port nobody listens on each give 0 and create no
    // file.
    EXPECT_EQ(HttpGetToFile("no such host", "/", 80, "none.txt"), 0);
    EXPECT_FALSE(Exists(dir_ / "none.txt"));
    EXPECT_EQ(HttpGetToFile("", "/", 80, "none.txt"), 0);
    EXPECT_EQ(HttpGetToFile("127.0.0.1", "/", testsupport::FreeLoopbackPort(), "none.txt"), 0);
    EXPECT_FALSE(Exists(dir_ / "none.txt"));
}

TEST_F(HttpGet, WithoutAFileTheRequestStillGoesOut) {
    ShapedServer server({{"HTTP/1.0 200 OK\r\n\r\nlost"}}, ShapedServer::End::Close);
    // The file cannot be created, yet the request is sent and the result is 1.
    EXPECT_EQ(HttpGetToFile("127.0.0.1", "/ping", server.Port(), "no/such/folder/file"), 1);
    EXPECT_EQ(server.RequestSeen(), Request("/ping"));
}

class HttpInASession : public nettest::HostedSession {
protected:
    testsupport::TempDir dir_;
};

TEST_F(HttpInASession, TheCallLeavesTheSessionsSocketsOpen) {
    // The host's first player is 101 and the client's announced player is 102, so the player
    // created after the fetch must get 103.
    ASSERT_STREQ(CmdNetCreatePlayer(Text("Before")).CStr(), "101");
    testsupport::RawPeer client(port_);
    ASSERT_EQ(client.Announce("Client"), 102);
    {
        ShapedServer server({{"HTTP/1.0 200 OK\r\n\r\nfetched"}}, ShapedServer::End::Close);
        EXPECT_EQ(HttpGetToFile("127.0.0.1", "/", server.Port(), "doc.txt"), 1);
        EXPECT_EQ(ReadFile(dir_ / "doc.txt"), "fetched");
    }
    EXPECT_STREQ(CmdNetCreatePlayer(Text("After")).CStr(), "103");
    // A text from the client's player 102 to 103 arrives, showing the session's connections still
    // work after the HTTP call.
    ASSERT_TRUE(client.SendMessage(3, 103, 102, testsupport::TextBytes("still here")));
    EXPECT_EQ(nettest::NextMessage(103), "still here");
    EXPECT_EQ(CmdNetPlayerCount(), 3);
}

}  // namespace
