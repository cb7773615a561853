// SPDX-FileCopyrightText: 2026 The fritzbox-xsi authors
//
// SPDX-License-Identifier: MIT

// HttpClient: what a request carries to the router, how the answer comes back in pieces, where a
// redirect points, and where the request goes.
#include <algorithm>
#include <chrono>

#include "Exchange.h"
#include "Kit.h"
#include "LoopbackRouter.h"

namespace conformance {

namespace {

HttpReply ok(const std::string& body = "ok") {
    return HttpReply{200, {}, body};
}

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>("0123456789abcdef\n"[(i * 7 + i / 100) % 17]);
    }
    return bytes;
}

std::string exportForm() {
    const std::string delimiter = "------WebKitFormBoundaryPhone";
    return delimiter + "\r\nContent-Disposition: form-data; name=\"sid\"\r\n\r\n5f3c1b2a9d8e7f60\r\n" + delimiter +
           "\r\nContent-Disposition: form-data; name=\"PhonebookId\"\r\n\r\n0\r\n" + delimiter +
           "\r\nContent-Disposition: form-data; name=\"PhonebookExportName\"\r\n\r\nTelefonbuch\r\n" + delimiter +
           "\r\nContent-Disposition: form-data; name=\"PhonebookExport\"\r\n\r\n\r\n" + delimiter + "--\r\n";
}

void sentAsGiven(Context& context) {
    std::string binary = pattern(100000);
    binary[10] = '\0';
    const Request rows[] = {
        {kRouterHost, HttpClientIfc::GET, "/login_sid.lua?username=kit&response=bb6e5b7c", "", {}},
        {kRouterHost,
         HttpClientIfc::POST,
         "/cgi-bin/firmwarecfg",
         exportForm(),
         {{"Content-Type", "multipart/form-data; boundary=----WebKitFormBoundaryPhone"}}},
        {kRouterHost, HttpClientIfc::POST, "/upload", binary, {{"X-Kit", "a b;c"}}},
    };
    LoopbackRouter router(context, replying({ok(), ok(), ok()}));
    Transport transport(kRouterHost);
    std::size_t index = 0;
    for (const Request& row : rows) {
        const Exchange done = exchange(*transport.connection, row);
        expectTrue(done.sent != HttpClientIfc::FAILURE && done.body == "ok", row.target + " answered", describe(done));
        const HttpRequest arrived = router.requests().at(index++);
        expectEqual("the method", row.method == HttpClientIfc::GET ? "GET" : "POST", arrived.method);
        expectEqual("the target", row.target, arrived.target);
        expectEqual("the body of " + row.target, row.body, arrived.body);
        for (const auto& [name, value] : row.headers) {
            expectEqual("the header " + name, value, arrived.header(name));
        }
        expectTrue(arrived.header("Host") == kRouterHost || arrived.header("Host") == std::string(kRouterHost) + ":80",
                   "Host: fritz.box", quoted(arrived.header("Host")));
        expectEqual("Authorization (the user is empty)", "", arrived.header("Authorization"));
    }
}

// Picture locations come from the router's export: whatever bytes they hold, the request line
// stays one line, and the query's delimiters stay as they are.
void rawTargets(Context& context) {
    const std::pair<const char*, const char*> rows[] = {
        {"/p?a=b&c=d/e%41", "/p?a=b&c=d/e%41"},
        {"/lua/photo.lua?photo=/var/media/ftp/a b.jpg&sid=1", nullptr},
        {"/p?x=1\r\nX-Injected: 1", nullptr},
    };
    LoopbackRouter router(context, replying({ok(), ok(), ok()}));
    std::size_t answered = 0;
    for (const auto& [target, arrives] : rows) {
        Transport transport(kRouterHost);
        const Exchange done = exchange(*transport.connection, {kRouterHost, HttpClientIfc::GET, target});
        if (done.sent == HttpClientIfc::FAILURE && arrives == nullptr) {
            continue;  // refusing the target is as good as encoding it
        }
        const std::vector<HttpRequest> requests = router.requests();
        expectEqual(std::string("requests the router saw for ") + quoted(target), static_cast<long long>(answered + 1),
                    static_cast<long long>(requests.size()));
        const HttpRequest& arrived = requests.at(answered++);
        expectTrue(arrived.version.rfind("HTTP/1.", 0) == 0 && arrived.header("X-Injected").empty() &&
                       arrived.target.find(' ') == std::string::npos,
                   std::string("one request line for ") + quoted(target),
                   quoted(arrived.method + " " + arrived.target + " " + arrived.version));
        if (arrives != nullptr) {
            expectEqual("the target", arrives, arrived.target);
        }
    }
}

// The router is gone after one exchange: the next request cannot be delivered.
void sendFailureIsOne(Context& context) {
    auto router = std::make_unique<LoopbackRouter>(context, replying({ok()}));
    Transport transport(kRouterHost);
    exchange(*transport.connection);
    router.reset();
    const Exchange done = exchange(*transport.connection);
    expectTrue(done.sent == HttpClientIfc::FAILURE ||
                   (done.sent == HttpClientIfc::SUCCESS && done.first == HttpClientIfc::FAILURE),
               "exactly 1 (FAILURE) from sendRequest, or from readResponse after it", describe(done));
}

struct ReadRow {
    const char* name;
    HttpReply reply;
    int result;  // 1 failure, 0 a complete answer (anything but 1 and 2)
    int status;
    std::string body;
};

void readResults(Context& context) {
    const ReadRow rows[] = {
        {"201", HttpReply{201, {}, "created"}, 0, 201, "created"},
        {"303", HttpReply{303, {{"Location", "http://fritz.box/"}}, "see"}, 0, 303, "see"},
        {"400", HttpReply{400, {}, "bad"}, 0, 400, "bad"},
        {"500", HttpReply{500, {}, "error"}, 0, 500, "error"},
        {"599", HttpReply{599, {}, "odd"}, 0, 599, "odd"},
        {"100 Continue first",
         HttpReply{0,
                   {},
                   "",
                   {},
                   false,
                   HttpReply::Ending::Keep,
                   "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"},
         0, 200, "ok"},
        {"no answer, the router hangs up", HttpReply{0, {}, "", {}, false, HttpReply::Ending::HangUp}, 1, -1, ""},
        {"no HTTP answer", HttpReply{0, {}, "", {}, false, HttpReply::Ending::HangUp, "garbage\r\n\r\n"}, 1, -1, ""},
    };
    std::deque<HttpReply> replies;
    for (const ReadRow& row : rows) {
        replies.push_back(row.reply);
    }
    LoopbackRouter router(context, replying(replies));
    for (const ReadRow& row : rows) {
        Transport transport(kRouterHost);
        const Exchange done = exchange(*transport.connection);
        const std::string what = std::string(row.name) + ": ";
        if (row.result == HttpClientIfc::FAILURE) {
            expectTrue(done.sent == HttpClientIfc::FAILURE || done.first == HttpClientIfc::FAILURE,
                       what + "exactly 1 (FAILURE)", describe(done));
            continue;
        }
        expectTrue(done.last != HttpClientIfc::FAILURE && done.last != HttpClientIfc::MORE_DATA,
                   what + "a complete answer", describe(done));
        expectEqual(what + "status", row.status, done.status);
        expectEqual(what + "the body, replacing what the string held", row.body, done.body);
    }
}

// The module hands readMoreData a fresh string each time; the header promises that the bytes are
// appended to what the string holds.
void readMoreAppends(Context& context) {
    const std::string body = pattern(300000);
    LoopbackRouter router(context, replying({HttpReply{200, {}, body}}));
    Transport transport(kRouterHost);
    HttpClient client;
    client.setDestinationHost(kRouterHost, "80");
    client.sendRequest(transport.connection.get(), HttpClientIfc::GET, 0, {}, "/kit", "", 0, "", "", 1, 0);
    std::string first;
    HttpClientIfc::eStatusCode status = HttpClientIfc::eStatusNone;
    int totalLength = 0;
    HttpClientIfc::HeaderMap headers;
    client.readResponse(transport.connection.get(), first, kReadLimit, status, totalLength, headers);
    std::string more = "kept:";
    client.readMoreData(transport.connection.get(), more, kReadLimit);
    expectTrue(more.compare(0, 5, "kept:") == 0 && body.compare(first.size(), more.size() - 5, more, 5) == 0,
               "the next body bytes appended after \"kept:\"", quoted(more));
}

void readInPieces(Context& context) {
    const std::string body = pattern(500000);
    const std::pair<const char*, HttpReply> rows[] = {
        {"with Content-Length", HttpReply{200, {}, body}},
        {"chunked", HttpReply{200, {}, body, {1000, 70000, 333, 204801}}},
        {"until the router hangs up", HttpReply{200, {}, body, {}, true, HttpReply::Ending::HangUp}},
    };
    std::deque<HttpReply> replies;
    for (const auto& row : rows) {
        replies.push_back(row.second);
    }
    LoopbackRouter router(context, replying(replies));
    for (const auto& [name, reply] : rows) {
        Transport transport(kRouterHost);
        const Exchange done = exchange(*transport.connection);
        const std::string what = std::string(name) + ": ";
        expectEqual(what + "the first read's result (2: more)", HttpClientIfc::MORE_DATA, done.first);
        for (const std::size_t piece : done.pieces) {
            expectTrue(piece <= static_cast<std::size_t>(kReadLimit), what + "at most 204800 bytes a read",
                       std::to_string(piece));
        }
        expectTrue(done.last != HttpClientIfc::FAILURE, what + "an end other than 1 (FAILURE)", describe(done));
        expectTrue(done.body == body, what + "the pieces joined to the 500000-byte body", describe(done));
    }
}

void bodiesByStatus(Context& context) {
    const std::pair<int, std::string> rows[] = {{404, "missing"}, {302, "<html>moved</html>"}, {204, ""}, {304, ""}};
    std::deque<HttpReply> replies;
    for (const auto& [status, body] : rows) {
        replies.push_back(HttpReply{status, {}, body});
    }
    LoopbackRouter router(context, replying(replies));
    Transport transport(kRouterHost);
    for (const auto& [status, body] : rows) {
        const Exchange done = exchange(*transport.connection);
        expectEqual("status", status, done.status);
        expectEqual("the body of the " + std::to_string(status) + " answer", body, done.body);
    }
}

void redirectHost(Context& context) {
    const std::pair<const char*, const char*> rows[] = {
        {"http://other.test/cgi-bin/firmwarecfg", kOtherHost},
        {"http://other.test:8080/x", kOtherHost},
        {"http://192.168.178.1/x", "192.168.178.1"},
        {"https://[fd00::1]:443/x", "fd00::1"},
        {"http://user:secret@other.test/x", kOtherHost},
        {"/relative/path", ""},
        {nullptr, ""},
    };
    std::deque<HttpReply> replies;
    for (const auto& [location, host] : rows) {
        replies.push_back(
            HttpReply{302, location != nullptr ? HeaderList{{"Location", location}} : HeaderList{}, "moved"});
    }
    LoopbackRouter router(context, replying(replies));
    Transport transport(kRouterHost);
    for (const auto& [location, host] : rows) {
        const Exchange done = exchange(*transport.connection);
        const std::string what = std::string("Location ") + (location != nullptr ? quoted(location) : "none") + ": ";
        expectEqual(what + "status (reported, not followed)", 302, done.status);
        expectEqual(what + "getRedirectHost()", host, done.redirectHost);
    }
    expectEqual("requests the router saw (no redirect followed)", 7, static_cast<long long>(router.requests().size()));
}

// A kept connection was opened to fritz.box; each request goes to the host it names.
void routedToNamedHost(Context& context) {
    LoopbackRouter router(context, replying({ok("a"), ok("b"), ok("c")}));
    Transport transport(kRouterHost);
    const Request rows[] = {{kOtherHost, HttpClientIfc::GET, "/on-other"},
                            {kRouterHost, HttpClientIfc::GET, "/back-at-the-router"},
                            {kOtherHost, HttpClientIfc::POST, "/posted-to-other", "body"}};
    for (const Request& row : rows) {
        exchange(*transport.connection, row);
    }
    std::vector<RouterEvent> requests;
    for (const RouterEvent& event : router.events()) {
        if (event.kind == RouterEvent::Request) {
            requests.push_back(event);
        }
    }
    expectEqual("requests the router saw", 3, static_cast<long long>(requests.size()));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        expectEqual(rows[i].target + " reaching", rows[i].host, requests[i].host);
        expectEqual(rows[i].target + " with the Host header", rows[i].host, requests[i].request.header("Host"));
    }
}

void failuresDoNotThrow(Context& context) {
    RefusingHost refusing(context);
    LoopbackRouter router(context, replying({HttpReply{200,
                                                       {},
                                                       "",
                                                       {},
                                                       false,
                                                       HttpReply::Ending::Reset,
                                                       "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\npartial"}}));
    Transport transport(kRouterHost);
    const Exchange cut = exchange(*transport.connection);
    expectTrue(cut.last == HttpClientIfc::FAILURE, "exactly 1 (FAILURE) for a body cut by a reset", describe(cut));
    const Exchange unreachable = exchange(*transport.connection, {refusing.name()});
    expectTrue(unreachable.sent == HttpClientIfc::FAILURE || unreachable.last == HttpClientIfc::FAILURE,
               "exactly 1 (FAILURE) for a redirect host that refuses", describe(unreachable));
}

void keptAndReused(Context& context) {
    LoopbackRouter router(context, replying({ok(), ok(), ok()}));
    Transport transport(kRouterHost);
    for (int round = 0; round < 3; ++round) {
        exchange(*transport.connection);
    }
    expectEqual("connections for three exchanges", 1, router.connections());
}

void silentRouterBounded(Context& context) {
    LoopbackRouter router(context, replying({HttpReply{200, {}, "", {}, false, HttpReply::Ending::Silent}}));
    Transport transport(kRouterHost, 1);
    const auto start = std::chrono::steady_clock::now();
    const Exchange done = exchange(*transport.connection);
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    expectTrue(done.first == HttpClientIfc::FAILURE, "exactly 1 (FAILURE) from a router that never answers",
               describe(done));
    expectTrue(waited.count() <= 3 * static_cast<long long>(context.settings.slow),
               "the connection's 1-second I/O time-out to end the wait", std::to_string(waited.count()) + " s");
}

void totalLength(Context& context) {
    LoopbackRouter router(context, replying({ok(pattern(5000)), HttpReply{200, {}, pattern(5000), {1000}}}));
    Transport transport(kRouterHost);
    expectEqual("totalLength with Content-Length: 5000", 5000, exchange(*transport.connection).totalLength);
    const int chunked = exchange(*transport.connection).totalLength;
    expectTrue(chunked <= 0 || chunked == 5000, "totalLength of a chunked body: -1 (unknown) or 5000",
               std::to_string(chunked));
}

}  // namespace

std::vector<Check> httpChecks() {
    return {
        {"http.send.as-given", sentAsGiven, 20},
        {"http.send.raw-targets", rawTargets, 20},
        {"http.send.failure-is-1", sendFailureIsOne, 20},
        {"http.read.results", readResults, 20},
        {"http.read.in-pieces", readInPieces, 20},
        {"http.read.more-appends", readMoreAppends, 20},
        {"http.read.bodies-by-status", bodiesByStatus, 20},
        {"http.redirect.host", redirectHost, 20},
        {"http.route.named-host", routedToNamedHost, 20},
        {"http.failures-do-not-throw", failuresDoNotThrow, 20},
        {"http.keepalive.reused", keptAndReused, 20},
        {"http.wait-bounded", silentRouterBounded, 20},
        {"http.read.total-length", totalLength, 20},
    };
}

}  // namespace conformance
