// SPDX-License-Identifier: MIT
#include "core/net/credentials.h"
#include "core/net/httpclient.h"
#include "core/net/proxyroute.h"
#include "support/loginserver.h"
#include "support/loopbackserver.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/socket.h>
#include <vector>

using namespace nuvio;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

HttpClient::Limits shortLimits()
{
    HttpClient::Limits limits;
    limits.connect = 2s;
    limits.silence = 1s;
    limits.total = 4s;
    limits.maxBody = 1000;
    return limits;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

TEST(HttpClient, SendsTheConfiguredRequestAndTakesBytesAsTheyAre)
{
    test::LoopbackServer server;
    std::string version, accept, agent, type, encoding, proxyHeader;
    const std::string body("\x1f\x8b\x08 not gzip but a body of bytes\r\n\xE6\0", 36);
    server.server().Get("/feed", [&](const httplib::Request& request, httplib::Response& response) {
        version = request.version;
        accept = request.get_header_value("Accept");
        agent = request.get_header_value("User-Agent");
        type = request.get_header_value("Content-Type");
        encoding = request.get_header_value("Accept-Encoding");
        response.set_content(body, "application/rss+xml; charset=utf-8");
    });
    server.start();
    // A proxy is never asked for the user's own machine: it could not reach it.
    ::setenv("http_proxy", "http://127.0.0.1:1", 1);
    ::setenv("HTTP_PROXY", "http://127.0.0.1:1", 1);
    HttpClient client;
    const HttpResult result = client.get(server.url("/feed"));
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, body) << "a body without a content coding is taken as it came";
    EXPECT_EQ(result.url, server.url("/feed"));
    EXPECT_EQ(version, "HTTP/1.1");
    EXPECT_EQ(accept, "text/html, */*");
    EXPECT_EQ(agent, "nuvio/1.00 (+" NUVIO_HOMEPAGE ")");
    EXPECT_EQ(type, "text/html");
    EXPECT_EQ(encoding.substr(0, 13), "gzip, deflate");
}

TEST(HttpClient, CookiesSetByOneAnswerGoBackOnTheNext)
{
    test::LoopbackServer server;
    std::string cookie;
    server.server().Get("/set", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Set-Cookie", "session=abc123; Path=/");
        response.set_content("ok", "text/plain");
    });
    server.server().Get("/check",
                        [&](const httplib::Request& request, httplib::Response& response) {
                            cookie = request.get_header_value("Cookie");
                            response.set_content("ok", "text/plain");
                        });
    server.start();
    HttpClient client;
    ASSERT_TRUE(client.get(server.url("/set")).ok);
    ASSERT_TRUE(client.get(server.url("/check")).ok);
    EXPECT_EQ(cookie, "session=abc123");
    HttpClient other;
    ASSERT_TRUE(other.get(server.url("/check")).ok);
    EXPECT_EQ(cookie, "") << "cookies belong to one client";
}

TEST(HttpClient, StatusAndRedirects)
{
    test::LoopbackServer server;
    server.server().Get(
        R"(/hop/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
            const int left = std::stoi(request.matches[1]);
            if (left == 0)
                response.set_content("arrived", "text/plain");
            else
                response.set_redirect(server.url("/hop/" + std::to_string(left - 1)), 302);
        });
    server.server().Get("/loop", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(server.url("/loop"), 301);
    });
    server.server().Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("file:///etc/passwd", 302);
    });
    server.server().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("<html>not here</html>", "text/html");
    });
    server.server().Get("/broken", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("oops", "text/plain");
    });
    server.server().Get("/empty", [](const httplib::Request&, httplib::Response& response) {
        response.status = 200;
    });
    server.start();
    struct Case
    {
        const char* path;
        bool ok;
        std::string body;
        std::string error;
    };
    const Case cases[] = {
        {"/hop/0", true, "arrived", ""},
        {"/hop/5", true, "arrived", ""},
        {"/hop/6", false, "", ""},
        {"/loop", false, "", ""},
        {"/to-file", false, "", ""},
        {"/missing", false, "", "HTTP/1.1 404 Not Found"},
        {"/broken", false, "", "HTTP/1.1 500 Server Error"},
        {"/empty", true, "", ""},
    };
    HttpClient client;
    for (const auto& c : cases) {
        const HttpResult result = client.get(server.url(c.path));
        EXPECT_EQ(result.ok, c.ok) << c.path << ": " << result.error;
        EXPECT_EQ(result.body, c.body) << c.path;
        if (!c.ok) {
            EXPECT_FALSE(result.error.empty()) << c.path;
        }
        if (!c.error.empty()) {
            EXPECT_EQ(result.error, c.error) << c.path;
        }
    }
}

TEST(HttpClient, FailuresOfTheConnectionAndTheAnswer)
{
    struct Case
    {
        const char* what;
        std::function<void(int)> respond;
    };
    const Case cases[] = {
        {"closed before the headers", [](int socket) { test::readRequestHead(socket); }},
        {"reset mid-headers",
         [](int socket) {
             test::readRequestHead(socket);
             test::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Le");
         }},
        {"body shorter than its length",
         [](int socket) {
             test::readRequestHead(socket);
             test::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\nonly this");
         }},
        {"garbage instead of HTTP",
         [](int socket) {
             test::readRequestHead(socket);
             test::sendAll(socket, std::string("\x00\x01\x02garbage\r\n\r\n", 14));
         }},
        {"a header line that never ends",
         [](int socket) {
             test::readRequestHead(socket);
             test::sendAll(socket, "HTTP/1.1 200 OK\r\nX-Long: " + std::string(1 << 20, 'a'));
         }},
        {"chunked body over the size limit",
         [](int socket) {
             test::readRequestHead(socket);
             test::sendAll(socket, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
             for (int i = 0; i < 10; ++i)
                 test::sendAll(socket, "200\r\n" + std::string(512, 'x') + "\r\n");
             test::sendAll(socket, "0\r\n\r\n");
         }},
    };
    HttpClient client(shortLimits());
    for (const auto& c : cases) {
        test::RawServer server(c.respond);
        const auto start = Clock::now();
        const HttpResult result = client.get(server.url("/"));
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_FALSE(result.error.empty()) << c.what;
        EXPECT_LT(secondsSince(start), 5.0) << c.what;
    }
}

TEST(HttpClient, StalledServersTimeOut)
{
    HttpClient client(shortLimits());
    struct Case
    {
        const char* what;
        std::function<void(int)> respond;
    };
    const Case cases[] = {
        {"no answer at all",
         [](int socket) {
             test::readRequestHead(socket);
             std::this_thread::sleep_for(3s);
         }},
        {"stops in the middle of the body",
         [](int socket) {
             test::readRequestHead(socket);
             test::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf");
             std::this_thread::sleep_for(3s);
         }},
        {"a byte now and then, for longer than any request may last",
         [](int socket) {
             test::readRequestHead(socket);
             test::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
             for (int i = 0; i < 12; ++i) {
                 test::sendAll(socket, "x");
                 std::this_thread::sleep_for(500ms);
             }
         }},
    };
    for (const auto& c : cases) {
        test::RawServer server(c.respond);
        const auto start = Clock::now();
        const HttpResult result = client.get(server.url("/"));
        const double took = secondsSince(start);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_LT(took, 5.5) << c.what;
        EXPECT_GT(took, 0.9) << c.what;
    }
}

TEST(HttpClient, RefusedConnection)
{
    int port = 0;
    {
        test::RawServer server([](int) {});
        port = server.port();
    }
    HttpClient client(shortLimits());
    const HttpResult result = client.get("http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_FALSE(client.get("ftp://127.0.0.1/").ok) << "only http and https";
}

TEST(HttpClient, ManyAtOnceAnswerByIndex)
{
    test::LoopbackServer server;
    server.server().Get(R"(/slow/(\d+))",
                        [](const httplib::Request& request, httplib::Response& response) {
                            const int n = std::stoi(request.matches[1]);
                            std::this_thread::sleep_for(std::chrono::milliseconds(20 * (10 - n)));
                            response.set_content("feed " + std::to_string(n), "text/plain");
                        });
    server.start();
    HttpClient client;
    std::vector<std::string> urls;
    for (int i = 0; i < 10; ++i)
        urls.push_back(server.url("/slow/" + std::to_string(i)));
    auto batch = client.start(urls);
    int yields = 0;
    for (int i = 0; i < 10; ++i) {
        const HttpResult result = batch->take(static_cast<std::size_t>(i), [&] { ++yields; });
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.body, "feed " + std::to_string(i));
    }
    EXPECT_GT(yields, 0) << "the waiting thread kept handling its events";
    // A batch dropped before its answers are taken ends its transfers.
    auto dropped = client.start(urls);
    dropped.reset();
}

TEST(HttpClient, CancelAllEndsEveryTransferAtOnce)
{
    std::atomic<bool> stop{false};
    test::RawServer stalled([&stop](int socket) {
        test::readRequestHead(socket);
        while (!stop)
            std::this_thread::sleep_for(20ms);
    });
    HttpClient client; // the real limits: a minute of silence before a transfer fails
    auto batch = client.start({stalled.url("/a"), stalled.url("/b"), stalled.url("/c")});
    const auto start = Clock::now();
    const HttpResult first = batch->take(0, [&] {
        if (secondsSince(start) > 0.3)
            client.cancelAll();
        std::this_thread::sleep_for(5ms);
    });
    EXPECT_LT(secondsSince(start), 1.5);
    EXPECT_FALSE(first.ok);
    EXPECT_EQ(first.error, "The transfer was cancelled");
    EXPECT_EQ(batch->take(2).error, "The transfer was cancelled");
    const auto later = Clock::now();
    EXPECT_EQ(client.get(stalled.url("/d")).error, "The transfer was cancelled")
        << "nothing starts after a cancel";
    EXPECT_LT(secondsSince(later), 0.5);
    stop = true;
}

TEST(HttpClient, BatchHoldsAtMostItsBoundOfBodies)
{
    constexpr std::size_t bodySize = 300 << 10;
    test::LoopbackServer server;
    server.server().Get(
        R"(/big/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(
                std::string(bodySize, static_cast<char>('a' + std::stoi(request.matches[1]))),
                "text/plain");
        });
    server.start();
    HttpClient::Limits limits;
    limits.maxHeld = 1 << 20;
    HttpClient client(limits);
    std::vector<std::string> urls;
    for (int i = 0; i < 10; ++i)
        urls.push_back(server.url("/big/" + std::to_string(i)));
    for (const bool reversed : {false, true}) {
        auto batch = client.start(urls);
        std::this_thread::sleep_for(300ms); // let every transfer run into the bound
        for (std::size_t n = 0; n < urls.size(); ++n) {
            const std::size_t i = reversed ? urls.size() - 1 - n : n;
            const HttpResult result = batch->take(i, [] { std::this_thread::sleep_for(1ms); });
            ASSERT_TRUE(result.ok) << result.error;
            EXPECT_EQ(result.body, std::string(bodySize, static_cast<char>('a' + i)));
        }
        // In order, the bound and the one taken next; out of order every batch still ends.
        if (!reversed) {
            EXPECT_LE(batch->peakHeld(), limits.maxHeld + bodySize);
            EXPECT_GE(batch->peakHeld(), bodySize);
        }
    }
}

TEST(HttpClient, AddressesWithBlanksAndLettersAreFetched)
{
    struct Case
    {
        std::string path; // as written in a list or typed
        std::string sent; // as the server sees it
    };
    const Case cases[] = {
        {"/my page.html", "/my%20page.html"},
        {"/nyheder/\xE6\xF8\xE5.xml", "/nyheder/%E6%F8%E5.xml"},
        {"/utf8/\xC3\xA6.xml?q=a b", "/utf8/%C3%A6.xml?q=a%20b"},
        {"/tab\there%41", "/tab%09here%41"},
        {"/trailing ", "/trailing%20"},
    };
    for (const auto& c : cases) {
        std::string head;
        test::RawServer server([&head](int socket) {
            head = test::readRequestHead(socket);
            test::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        });
        HttpClient client(shortLimits());
        const HttpResult result = client.get(server.url(c.path));
        EXPECT_TRUE(result.ok) << c.sent << ": " << result.error;
        EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET " + c.sent + " HTTP/1.1");
    }
    // A feed address from the lists goes as a browser sends it: punycode host, UTF-8 escapes.
    EXPECT_EQ(webAddressUri("https://user@b\xF8ger.example:8080/\x80?q=\xF8 x#\xE6"),
              "https://user@xn--bger-gra.example:8080/%E2%82%AC?q=%C3%B8%20x#%C3%A6");
    EXPECT_EQ(webAddressUri("http://[::1]:80/\xF8"), "http://[::1]:80/%C3%B8");
}

namespace {

void receiveExactly(int socket, unsigned char* into, std::size_t bytes)
{
    for (std::size_t got = 0; got < bytes;) {
        const ssize_t n = ::recv(socket, into + got, bytes - got, 0);
        if (n <= 0)
            return;
        got += static_cast<std::size_t>(n);
    }
}

// A SOCKS5 proxy that answers the request itself, for the feed it was asked to connect to;
// `refuse` turns every way of signing in down.
std::function<void(int)> socksProxy(std::string& askedFor, bool refuse = false)
{
    return [&askedFor, refuse](int socket) {
        unsigned char head[262] = {};
        receiveExactly(socket, head, 2);
        receiveExactly(socket, head + 2, head[1]);
        const unsigned char method[] = {5, static_cast<unsigned char>(refuse ? 0xFF : 0)};
        test::sendAll(socket, std::string(reinterpret_cast<const char*>(method), 2));
        if (refuse)
            return;
        receiveExactly(socket, head, 5); // version, command, reserved, type, name length
        std::vector<unsigned char> name(head[4] + 2u);
        receiveExactly(socket, name.data(), name.size());
        askedFor.assign(name.begin(), name.end() - 2);
        const unsigned char granted[] = {5, 0, 0, 1, 127, 0, 0, 1, 0, 80};
        test::sendAll(socket, std::string(reinterpret_cast<const char*>(granted), 10));
        test::readRequestHead(socket);
        test::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n<rss>s</rss>");
    };
}

// An HTTP proxy that answers what it is asked itself; with a login, only a request that
// brings it (user "nuvio", password "hemmelig").
std::function<void(int)> httpProxy(std::string& askedFor, bool login = false)
{
    return [&askedFor, login](int socket) {
        const std::string head = test::readRequestHead(socket);
        askedFor = head.substr(0, head.find("\r\n"));
        if (login &&
            head.find("Proxy-Authorization: Basic bnV2aW86aGVtbWVsaWc=") == std::string::npos) {
            test::sendAll(socket, "HTTP/1.1 407 Proxy Authentication Required\r\n"
                                  "Proxy-Authenticate: Basic realm=\"work\"\r\n"
                                  "Content-Length: 0\r\n\r\n");
            return;
        }
        if (head.starts_with("CONNECT")) {
            test::sendAll(socket, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        test::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n<rss>h</rss>");
    };
}

} // namespace

TEST(HttpClient, FeedsGoThroughTheProxyTheEnvironmentNames)
{
    std::string asked;
    test::RawServer http(httpProxy(asked));
    test::RawServer withLogin(httpProxy(asked, true));
    test::RawServer socks(socksProxy(asked));
    test::RawServer socksRefusing(socksProxy(asked, true));
    int closedPort = 0;
    {
        test::RawServer gone([](int) {});
        closedPort = gone.port();
    }
    const auto at = [](int port, const char* scheme = "http", const char* user = "") {
        return std::string(scheme) + "://" + user + "127.0.0.1:" + std::to_string(port);
    };
    struct Case
    {
        const char* what;
        const char* variable;
        std::string proxy;
        const char* url;
        std::string body;    // empty: fails
        HttpFailure failure; // when it fails
        std::string asked;   // what the proxy was asked, when it was
        const char* noProxy = "";
        long status = -1;        // -1: not looked at
        bool loginGiven = false; // a login for the proxy given in the session
    };
    // The feed's host resolves nowhere: only a proxy can answer for it.
    const Case cases[] = {
        {"http proxy", "http_proxy", at(http.port()), "http://feeds.nuvio.test/rss", "<rss>h</rss>",
         HttpFailure::None, "GET http://feeds.nuvio.test/rss HTTP/1.1"},
        {"http proxy with a login in its address", "http_proxy",
         at(withLogin.port(), "http", "nuvio:hemmelig@"), "http://feeds.nuvio.test/rss",
         "<rss>h</rss>", HttpFailure::None, "GET http://feeds.nuvio.test/rss HTTP/1.1"},
        {"SOCKS5 proxy for every scheme", "all_proxy", at(socks.port(), "socks5"),
         "http://feeds.nuvio.test/rss", "<rss>s</rss>", HttpFailure::None, "feeds.nuvio.test"},
        {"exempted by no_proxy", "all_proxy", at(socks.port(), "socks5"),
         "http://feeds.nuvio.test/rss", "", HttpFailure::NameNotFound, "", ".nuvio.test"},
        {"proxy that is not there", "http_proxy", at(closedPort), "http://feeds.nuvio.test/rss", "",
         HttpFailure::Proxy, ""},
        {"proxy asking for a login", "http_proxy", at(withLogin.port()),
         "http://feeds.nuvio.test/rss", "", HttpFailure::Proxy,
         "GET http://feeds.nuvio.test/rss HTTP/1.1"},
        {"proxy refusing to connect to an https feed", "https_proxy", at(http.port()),
         "https://feeds.nuvio.test/rss", "", HttpFailure::Proxy,
         "CONNECT feeds.nuvio.test:443 HTTP/1.1"},
        {"SOCKS5 proxy refusing", "all_proxy", at(socksRefusing.port(), "socks5"),
         "http://feeds.nuvio.test/rss", "", HttpFailure::Proxy, ""},
        {"proxy asking for a login for an https feed: its 407 is known", "https_proxy",
         at(withLogin.port()), "https://feeds.nuvio.test/rss", "", HttpFailure::Proxy,
         "CONNECT feeds.nuvio.test:443 HTTP/1.1", "", 407},
        {"proxy asking for a login, given in the session", "http_proxy", at(withLogin.port()),
         "http://feeds.nuvio.test/rss", "<rss>h</rss>", HttpFailure::None,
         "GET http://feeds.nuvio.test/rss HTTP/1.1", "", -1, true},
    };
    HttpClient client(shortLimits());
    for (const auto& c : cases) {
        asked.clear();
        ::setenv(c.variable, c.proxy.c_str(), 1);
        ::setenv("no_proxy", c.noProxy, 1);
        if (c.loginGiven)
            setProxyLogin(credentialOrigin(c.proxy), {"nuvio", "hemmelig"});
        const HttpResult result = client.get(c.url);
        ::unsetenv(c.variable);
        ::unsetenv("no_proxy");
        EXPECT_EQ(result.ok, !c.body.empty()) << c.what << ": " << result.error;
        EXPECT_EQ(result.body, c.body) << c.what;
        if (!c.body.empty())
            EXPECT_EQ(result.failure, HttpFailure::None) << c.what;
        else
            EXPECT_EQ(result.failure, c.failure) << c.what << ": " << result.error;
        EXPECT_EQ(asked, c.asked) << c.what;
        if (c.status >= 0) {
            EXPECT_EQ(result.status, c.status) << c.what;
        }
    }
}

TEST(HttpClient, LoginsGoToTheirOwnHostOnly)
{
    test::LoopbackServer other("127.0.0.2");
    std::vector<std::string> otherAuthorizations;
    std::mutex otherMutex;
    other.server().Get("/feed", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(otherMutex);
        otherAuthorizations.push_back(request.get_header_value("Authorization"));
        response.set_content("elsewhere", "text/plain");
    });
    other.start();
    test::LoopbackServer server;
    test::LoginGate basic(test::LoginScheme::Basic, "anne", "s3cret:pw");
    test::LoginGate digest(test::LoginScheme::Digest, "anne", "s3cret:pw");
    basic.serve(server.server(), "/basic", "basic feed");
    digest.serve(server.server(), "/digest", "digest feed");
    server.server().Get("/moved",
                        [&](const httplib::Request& request, httplib::Response& response) {
                            if (basic.admitted(request))
                                response.set_redirect(other.url("/feed"), 302);
                            else
                                basic.challenge(response);
                        });
    server.start();
    struct Case
    {
        const char* path;
        const char* password;
        long status;
        const char* body;
    };
    const Case cases[] = {
        {"/basic", "s3cret:pw", 200, "basic feed"},
        {"/digest", "s3cret:pw", 200, "digest feed"},
        {"/basic", "wrong", 401, ""},
        {"/digest", "wrong", 401, ""},
        {"/basic", "", 401, ""},
        {"/moved", "s3cret:pw", 200, "elsewhere"},
    };
    HttpClient client(shortLimits());
    for (const auto& c : cases) {
        HttpRequest request{server.url(c.path), {}, *c.password ? "anne" : "", c.password};
        const HttpResult result = client.start({request})->take(0);
        EXPECT_EQ(result.status, c.status) << c.path << " " << c.password << ": " << result.error;
        EXPECT_EQ(result.body, c.body) << c.path << " " << c.password;
    }
    std::lock_guard lock(otherMutex);
    ASSERT_EQ(otherAuthorizations.size(), 1u);
    EXPECT_EQ(otherAuthorizations[0], "") << "a redirect to another host takes no login along";
}

TEST(Credentials, LoginsAreTakenOutOfAddressesAndKeptByOrigin)
{
    struct Case
    {
        const char* typed;
        const char* kept;
        const char* user;
        const char* password;
        const char* origin;
    };
    const Case cases[] = {
        {"http://anne:pw@Feeds.Example/rss", "http://Feeds.Example/rss", "anne", "pw",
         "http://feeds.example:80"},
        {"HTTPS://a%40b:p%3Aw@h.example:8443/x?y=1", "HTTPS://h.example:8443/x?y=1", "a@b", "p:w",
         "https://h.example:8443"},
        {"https://anne:p@ss@h.example/", "https://h.example/", "anne", "p@ss",
         "https://h.example:443"},
        {"https://anne@[::1]:81/f", "https://[::1]:81/f", "anne", "", "https://[::1]:81"},
        {"https://h.example/a@b", "https://h.example/a@b", "", "", "https://h.example:443"},
        {"https://h.example", "https://h.example", "", "", "https://h.example:443"},
        {"ftp://anne:pw@h.example/", "ftp://anne:pw@h.example/", "", "", ""},
        {"Ekstra Bladet", "Ekstra Bladet", "", "", ""},
    };
    for (const auto& c : cases) {
        const AddressLogin taken = takeLoginFromAddress(c.typed);
        EXPECT_EQ(taken.url, c.kept) << c.typed;
        EXPECT_EQ(taken.login ? taken.login->user : "", c.user) << c.typed;
        EXPECT_EQ(taken.login ? taken.login->password : "", c.password) << c.typed;
        EXPECT_EQ(credentialOrigin(c.typed), c.origin) << c.typed;
    }
    // Over plain http a login goes only where the user agreed to send it unencrypted.
    CredentialStore store;
    store.set("http://a.example:80", {"anne", "pw", false});
    store.set("http://b.example:80", {"bo", "pw", true});
    store.set("https://a.example:443", {"anne", "pw", false});
    EXPECT_FALSE(store.forRequest("http://a.example/rss"));
    EXPECT_TRUE(store.forRequest("http://b.example/rss"));
    EXPECT_TRUE(store.forRequest("https://a.example/rss"));
    EXPECT_FALSE(store.forRequest("https://a.example:8443/rss"));
}
