// The bounded GET against whole answers written byte for byte by a local
// HTTPS server: how each head and body is framed and read, where the caps
// fall, which answers are failures and what they are called.
#include <gtest/gtest.h>

#include "services/BoundedHttpGet.h"
#include "services/support/TestHttpsServer.h"

#include <map>
#include <string>

namespace tess::test {
namespace {

using services::HttpGetLimits;
using services::HttpGetResult;
using Error = QNetworkReply::NetworkError;

// Runs one bounded GET and returns its result. The deadline starts when this is called, so waitMs
// covers the whole exchange, handshake included, and not each read on its own.
HttpGetResult get(const QString& url, const QSslConfiguration& ssl, const HttpGetLimits& limits, int waitMs = 10000)
{
    // The braces matter: with round brackets the line would declare a function that takes a QUrl
    // named url, and no request would exist.
    QNetworkRequest request{QUrl(url)};
    // The server's own client configuration is what makes its certificate acceptable; with Qt's
    // default one the same address ends in SslHandshakeFailedError, as SaysWhyItFailed shows.
    request.setSslConfiguration(ssl);
    return services::boundedHttpGet(request, QDeadlineTimer(waitMs, Qt::PreciseTimer), limits);
}

// A head that ends, with its blank line, after exactly `bytes` bytes.
QByteArray headOf(qsizetype bytes, const QByteArray& lines = "Content-Length: 2\r\n")
{
    // With the default lines this fixed part is 17 + 19 + 7 = 43 bytes, so the shortest head that
    // can be asked for is 47; below that there is no padding left to take away and the result is
    // longer than `bytes`.
    QByteArray head = "HTTP/1.1 200 OK\r\n" + lines + "X-Pad: ";
    // The 4 is the CRLF that ends the padding line and the blank line's CRLF. For 200 bytes the
    // padding is 200 - 43 - 4 = 153 letters, for 201 it is 154.
    head += QByteArray(bytes - head.size() - 4, 'p') + "\r\n\r\n";
    return head;
}

// Each case is one complete answer, sent as it stands, with the limits to read it under and the
// result expected. All cases run against the same server, which gets a new script before each
// request.
TEST(BoundedHttpGet, FramesHeadsAndBodiesAndNamesTheFailures)
{
    TestHttpsServer server;
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const QByteArray big(20000, 'b'); // more than one read from the socket
    HttpGetLimits small;
    // The cap counts the status line, the header lines and the blank line: headOf(200) passes and
    // headOf(201) is refused. The same number stands in the expected error text below, so the two
    // change together.
    small.maxHeadBytes = 200;
    // Cases on both sides of this cap spell it out in their own bytes: Content-Length 50 and 51,
    // and chunk sizes 32 and 33, which are 50 and 51 in hex.
    small.maxBodyBytes = 50;
    const QByteArray fifty(50, 'f');
    // The default limits, which have to leave room for the largest bodies here, the 20000 bytes of
    // `big` among them.
    const HttpGetLimits wide;
    // A chunk whose data ends the first read from the socket (16 KiB), so
    // that its CRLF starts the next.
    const QByteArray chunkedHead = ok + "Transfer-Encoding: chunked\r\n\r\n";
    // The 6 is the chunk's size line: four hex digits and a CRLF. The head is 47 bytes, so the
    // data is 16384 - 47 - 6 = 16331 bytes, 3fcb in hex, and its last byte is byte 16384 of the
    // answer. A change to the head moves this by itself, but the size must keep four hex digits.
    const QByteArray edge(16 * 1024 - chunkedHead.size() - 6, 'e');
    const QByteArray edgeChunk = chunkedHead + QByteArray::number(edge.size(), 16) + "\r\n" + edge + "\r\n0\r\n\r\n";
    // A size line of the longest kind whose CRLF starts the next read.
    const QByteArray longLine = "2;" + QByteArray(1022, 'x');
    // Besides the head and the 6 bytes of the first size line, this leaves room for the 2 bytes of
    // CRLF after the data and the 1024 of longLine: 16384 - 47 - 6 - 2 - 1024 = 15305, or 3bc9 in
    // hex. The first 16 KiB then end with the last x of longLine.
    const QByteArray before(16 * 1024 - chunkedHead.size() - 6 - 2 - longLine.size(), 'e');
    // The second chunk has size 2, and the x's after the semicolon are an extension that adds
    // nothing to the body, so the expected body is `before` and then "ab".
    const QByteArray edgeLine = chunkedHead + QByteArray::number(before.size(), 16) + "\r\n" + before + "\r\n" +
                                longLine + "\r\nab\r\n0\r\n\r\n";
    // The cases fill these members by position, so a new member goes at the end with a default, or
    // every row has to change.
    const struct {
        const char* what;
        // Everything the server sends, status line included. Some answers carry bytes past the
        // framed body, such as "[]garbage" under a length of 2, to show that these are left out.
        QByteArray whole;
        HttpGetLimits limits;
        // Statuses without an error of their own fall back by class: 499 gives UnknownContentError
        // and 999 UnknownServerError. A 3xx that leads nowhere is an UnknownContentError too. A
        // body over its cap and a timeout are not errors here but have their own flags, with
        // NoError beside them.
        Error error;
        // Empty for each failure, even where part of a body had arrived: a length of 3 with only
        // "[]" sent yields nothing, not two bytes.
        QByteArray body;
        // A declared length is enough to set this: Content-Length 51 under a cap of 50 is too
        // large although only 2 bytes follow.
        bool tooLarge = false;
        // With the connection open, no end of stream can finish the read. For 204 and 304 this
        // proves that the client stops at the head: waiting for the 2 bytes they name would run
        // into the deadline.
        bool hold = false; // the server keeps the connection open
        // Both the expected flag and the choice of the short wait in the loop below.
        bool timedOut = false;
    } cases[] = {
        // Framing.
        {"a length, the body, then more", ok + "Content-Length: 2\r\n\r\n[]garbage", wide, Error::NoError, "[]"},
        {"a length without a space, any case", ok + "content-LENGTH:2\r\n\r\n[]", wide, Error::NoError, "[]"},
        {"a length of one", ok + "Content-Length: 1\r\n\r\n[]", wide, Error::NoError, "["},
        {"a length of nought", ok + "Content-Length: 0\r\n\r\n[]", wide, Error::NoError, ""},
        {"no length: to the end of the stream", ok + "X: y\r\n\r\n" + big, wide, Error::NoError, big},
        {"a length over several reads", ok + "Content-Length: 20000\r\n\r\n" + big + "xx", wide, Error::NoError, big},
        {"a line that is no header", ok + "no colon here\r\nContent-Length: 2\r\n\r\n[]x", wide, Error::NoError, "[]"},
        {"chunks, named in any case", ok + "Transfer-Encoding: Chunked\r\n\r\n1f\r\n" + QByteArray(31, 'c') +
                                          "\r\n2;x=y\r\nde\r\n0\r\n\r\n",
         wide, Error::NoError, QByteArray(31, 'c') + "de"},
        {"a chunk's end across two reads", edgeChunk, wide, Error::NoError, edge},
        {"a size line of 1024 bytes across two reads", edgeLine, wide, Error::NoError, before + "ab"},
        {"a chunk-size line of 1024 bytes", ok + "Transfer-Encoding: chunked\r\n\r\n2;" + QByteArray(1022, 'x') +
                                                "\r\nab\r\n0\r\n\r\n",
         wide, Error::NoError, "ab"},
        {"a chunk-size line of 1025 bytes", ok + "Transfer-Encoding: chunked\r\n\r\n2;" + QByteArray(1023, 'x') +
                                                "\r\nab\r\n0\r\n\r\n",
         wide, Error::ProtocolFailure, ""},
        {"an interim answer first", "HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\n[]", wide,
         Error::NoError, "[]"},
        {"HTTP/1.0", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\n[]", wide, Error::NoError, "[]"},
        {"a 200 that names a location", ok + "Location: /elsewhere\r\nContent-Length: 2\r\n\r\n[]", wide,
         Error::NoError, "[]"},
        // Heads refused.
        {"a blank line first", "\r\n\r\n" + ok + "Content-Length: 2\r\n\r\n[]", wide, Error::ProtocolFailure, ""},
        {"only a blank line", "\r\n\r\n", wide, Error::ProtocolFailure, ""},
        {"a blank line first, past the head's cap", "\r\n\r\n" + headOf(201), small, Error::ProtocolFailure, ""},
        {"HTTP/2", "HTTP/2 200 OK\r\nContent-Length: 2\r\n\r\n[]", wide, Error::ProtocolFailure, ""},
        {"a status of 99", "HTTP/1.1 99 Low\r\nContent-Length: 2\r\n\r\n[]", wide, Error::ProtocolFailure, ""},
        {"a status of 1000", "HTTP/1.1 1000 High\r\nContent-Length: 2\r\n\r\n[]", wide, Error::ProtocolFailure, ""},
        {"a status that is no number", "HTTP/1.1 OK 200\r\nContent-Length: 2\r\n\r\n[]", wide, Error::ProtocolFailure,
         ""},
        {"a length that is no number", ok + "Content-Length: two\r\n\r\n[]", wide, Error::ProtocolFailure, ""},
        {"a negative length", ok + "Content-Length: -1\r\n\r\n[]", wide, Error::ProtocolFailure, ""},
        // The caps.
        {"a head of exactly its cap", headOf(200) + "[]", small, Error::NoError, "[]"},
        {"a head one byte over its cap", headOf(201) + "[]", small, Error::ProtocolFailure, ""},
        {"a body of exactly its cap, by length", ok + "Content-Length: 50\r\n\r\n" + fifty, small, Error::NoError,
         fifty},
        {"a body of exactly its cap, to the end", ok + "\r\n" + fifty, small, Error::NoError, fifty},
        {"a body of exactly its cap, in a chunk", ok + "Transfer-Encoding: chunked\r\n\r\n32\r\n" + fifty + "\r\n0\r\n\r\n",
         small, Error::NoError, fifty},
        {"a length past the cap, however short the body", ok + "Content-Length: 51\r\n\r\n[]", small, Error::NoError,
         "", true},
        {"a body past the cap, to the end", ok + "\r\n" + fifty + "x", small, Error::NoError, "", true},
        {"a chunk past the cap", ok + "Transfer-Encoding: chunked\r\n\r\n33\r\n" + fifty + "x\r\n0\r\n\r\n", small,
         Error::NoError, "", true},
        // Answers that end too soon.
        {"a body cut short of its length", ok + "Content-Length: 3\r\n\r\n[]", wide, Error::RemoteHostClosedError, ""},
        {"a chunk cut short", ok + "Transfer-Encoding: chunked\r\n\r\n5\r\n[]", wide, Error::RemoteHostClosedError,
         ""},
        {"a head cut short", ok + "Content-Length: 2\r\n", wide, Error::RemoteHostClosedError, ""},
        {"cut short and held open", ok + "Content-Length: 3\r\n\r\n[]", wide, Error::NoError, "", false, true, true},
        // No content, and statuses that are failures.
        {"204 with a body after it", "HTTP/1.1 204 No Content\r\nContent-Length: 2\r\n\r\n[]", wide, Error::NoError,
         ""},
        {"304 with a body after it", "HTTP/1.1 304 Not Modified\r\nContent-Length: 2\r\n\r\n[]", wide,
         Error::UnknownContentError, ""},
        // These two may name the length of a body they never carry.
        {"204 with a length and no body", "HTTP/1.1 204 No Content\r\nContent-Length: 2\r\n\r\n", wide,
         Error::NoError, "", false, true},
        {"304 with a length and no body", "HTTP/1.1 304 Not Modified\r\nContent-Length: 2\r\n\r\n", wide,
         Error::UnknownContentError, "", false, true},
        {"300", "HTTP/1.1 300 Choices\r\nContent-Length: 2\r\n\r\n[]", wide, Error::UnknownContentError, ""},
        {"a 302 without a location", "HTTP/1.1 302 Found\r\nContent-Length: 2\r\n\r\n[]", wide,
         Error::UnknownContentError, ""},
        {"401", "HTTP/1.1 401 X\r\n\r\n[]", wide, Error::AuthenticationRequiredError, ""},
        {"403", "HTTP/1.1 403 X\r\n\r\n[]", wide, Error::ContentAccessDenied, ""},
        {"404", "HTTP/1.1 404 X\r\n\r\n[]", wide, Error::ContentNotFoundError, ""},
        {"405", "HTTP/1.1 405 X\r\n\r\n[]", wide, Error::ContentOperationNotPermittedError, ""},
        {"407", "HTTP/1.1 407 X\r\n\r\n[]", wide, Error::ProxyAuthenticationRequiredError, ""},
        {"409", "HTTP/1.1 409 X\r\n\r\n[]", wide, Error::ContentConflictError, ""},
        {"410", "HTTP/1.1 410 X\r\n\r\n[]", wide, Error::ContentGoneError, ""},
        {"418", "HTTP/1.1 418 X\r\n\r\n[]", wide, Error::ProtocolInvalidOperationError, ""},
        {"499", "HTTP/1.1 499 X\r\n\r\n[]", wide, Error::UnknownContentError, ""},
        {"500", "HTTP/1.1 500 X\r\n\r\n[]", wide, Error::InternalServerError, ""},
        {"501", "HTTP/1.1 501 X\r\n\r\n[]", wide, Error::OperationNotImplementedError, ""},
        {"502", "HTTP/1.1 502 X\r\n\r\n[]", wide, Error::UnknownServerError, ""},
        {"503", "HTTP/1.1 503 X\r\n\r\n[]", wide, Error::ServiceUnavailableError, ""},
        {"999", "HTTP/1.1 999 X\r\n\r\n[]", wide, Error::UnknownServerError, ""},
    };
    // The client's own failures say which part of the answer was wrong.
    const QString statusLine = "The reply's status line is malformed";
    // Keys repeat a case's `what` letter for letter; a case without an entry has its error code
    // checked but not its wording. The blank line followed by a 201-byte head expects the
    // status-line text, so the malformed first line is reported ahead of the cap.
    const std::map<std::string, QString> texts = {
        {"only a blank line", statusLine},
        {"a blank line first", statusLine},
        {"a blank line first, past the head's cap", statusLine},
        {"HTTP/2", statusLine},
        {"a status of 1000", statusLine},
        {"a head one byte over its cap", "The reply's head is over 200 bytes"},
        {"a length that is no number", "The reply's length is malformed"},
        {"a negative length", "The reply's length is malformed"},
        {"a chunk-size line of 1025 bytes", "A chunk's size line is malformed"},
        {"a body cut short of its length", "Connection closed before the reply ended"},
        {"a chunk cut short", "Connection closed before the reply ended"},
        {"a head cut short", "Connection closed before the reply ended"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaced before each request, so the captured reference is the case now running.
        server.setScript([&c](int, const TestHttpsServer::Request&) {
            TestHttpsServer::Response r;
            r.whole = c.whole;
            r.hold = c.hold;
            return r;
        });
        // Only an answer that is to time out waits out a short deadline.
        const HttpGetResult result = get(server.baseUrl() + "v.json", server.clientConfiguration(), c.limits,
                                         c.timedOut ? 300 : 10000);
        EXPECT_EQ(result.error, c.error) << result.errorText.toStdString();
        EXPECT_EQ(result.body, c.body);
        EXPECT_EQ(result.bodyTooLarge, c.tooLarge);
        EXPECT_EQ(result.timedOut, c.timedOut);
        // The text is empty exactly when the error is NoError, which also means that a body over
        // its cap and a timeout come without a text.
        EXPECT_EQ(result.error == Error::NoError, result.errorText.isEmpty()) << result.errorText.toStdString();
        if (const auto text = texts.find(c.what); text != texts.end()) {
            EXPECT_EQ(result.errorText, text->second);
        }
    }
}

// What a failure says: the server's own reason, the address, and the
// connection's failures by their names.
TEST(BoundedHttpGet, SaysWhyItFailed)
{
    TestHttpsServer server;
    server.setScript([](int, const TestHttpsServer::Request&) {
        TestHttpsServer::Response r;
        // The words after the status code are what the expected text quotes after "server
        // replied:".
        r.whole = "HTTP/1.1 404 Not Here At All\r\n\r\n";
        return r;
    });
    const QString url = server.baseUrl() + "v.json";
    HttpGetResult result = get(url, server.clientConfiguration(), {});
    EXPECT_EQ(result.errorText, "Error transferring " + url + " - server replied: Not Here At All");

    // A certificate the client does not trust.
    result = get(url, QSslConfiguration::defaultConfiguration(), {});
    EXPECT_EQ(result.error, Error::SslHandshakeFailedError) << result.errorText.toStdString();
    // Nothing is expected to listen on port 1 of the loopback address, so the connection itself is
    // refused before TLS begins.
    result = get("https://127.0.0.1:1/v.json", server.clientConfiguration(), {});
    EXPECT_EQ(result.error, Error::ConnectionRefusedError) << result.errorText.toStdString();
    result = get("ftp://127.0.0.1/v.json", server.clientConfiguration(), {});
    EXPECT_EQ(result.error, Error::ProtocolUnknownError);
    // Here the scheme is at fault, so the text names it and not the address.
    EXPECT_EQ(result.errorText, "Protocol \"ftp\" is unknown");
}

// The request line carries the path and the query, "/" for none; the
// request's own headers go with it, and the answer is the server's.
TEST(BoundedHttpGet, SendsThePathTheQueryAndTheHeaders)
{
    TestHttpsServer server;
    server.setScript([](int, const TestHttpsServer::Request&) {
        TestHttpsServer::Response r;
        r.whole = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n[]";
        return r;
    });
    QString base = server.baseUrl();
    // baseUrl() ends in a slash. Without it the first URL has an empty path, for which the request
    // line must still say "/".
    base.chop(1);
    for (const auto& [url, path] : std::vector<std::pair<QString, QByteArray>>{
             {base, "/"}, {base + "/a/b.json?x=1&y=%20", "/a/b.json?x=1&y=%20"}}) {
        // Built here and not through get(), because the request needs a header of its own.
        QNetworkRequest request{QUrl(url)};
        request.setSslConfiguration(server.clientConfiguration());
        request.setRawHeader("X-Mine", "mine");
        const HttpGetResult result = services::boundedHttpGet(request, QDeadlineTimer(10000), {});
        EXPECT_EQ(result.body, "[]");
        // An assertion that ends the test, since back() on an empty list is undefined.
        ASSERT_FALSE(server.requests().empty());
        const TestHttpsServer::Request seen = server.requests().back();
        EXPECT_EQ(seen.method, "GET");
        EXPECT_EQ(seen.path, path);
        // Both stay empty if the header never arrived, so the comparisons after the loop fail on a
        // missing header as well as on a wrong value.
        QByteArray mine;
        QByteArray host;
        for (const auto& [name, value] : seen.headers) {
            if (name == "X-Mine")
                mine = value;
            if (name == "Host")
                host = value;
        }
        EXPECT_EQ(mine, "mine");
        // The authority is the host with its port, if the URL names one, so a Host header that
        // dropped the port would not match.
        EXPECT_EQ(host, QUrl(url).authority().toLatin1());
    }
}

} // namespace
} // namespace tess::test
