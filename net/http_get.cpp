// HttpGetToFile: connect, open the output file, send the request, then read
// until the server closes the connection, cutting the header off the first
// bytes.  The header ends at the first line feed that follows another line
// feed with nothing but carriage returns between them ("\n\n" or "\r\n\r\n").
#include "net/http_get.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "files/file_access.h"
#include "host/netlib/nl.h"
#include "runtime/numeric_convert.h"

namespace {

int g_stallTimeoutMs = 60000;
constexpr int kReadSize = 4095;

bool HasControlByte(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p < 0x20 || *p == 0x7F) return true;
    return false;
}

// What a call holds, released on every way out: the group, the socket, the
// library's set-up and the file.
struct HttpCall {
    bool initialised = false;
    NLsocket socket = NL_INVALID;
    NLint group = NL_INVALID;
    std::FILE* file = nullptr;

    ~HttpCall() {
        if (group != NL_INVALID) nlGroupDestroy(group);
        nlClose(socket);
        if (initialised) nlShutdown();
        if (file) std::fclose(file);
    }
};

}  // namespace

void SetHttpStallTimeoutMs(int milliseconds) { g_stallTimeoutMs = milliseconds > 0 ? milliseconds : 1; }

BasicNumber CmdHttpGet(const BasicString& host, const BasicString& path, BasicNumber port,
                       const BasicString& fileName) {
    auto portNumber = static_cast<int>(static_cast<std::uint16_t>(conv::ToInt64(port)));
    return HttpGetToFile(host.CStr(), path.CStr(), portNumber, fileName.CStr());
}

int HttpGetToFile(const char* host, const char* path, int port, const char* fileName) {
    if (!host) host = "";
    if (!path) path = "";
    if (!fileName) fileName = "";
    // A line break in either would let the caller's text add header lines.
    if (HasControlByte(host) || HasControlByte(path)) return 0;

    HttpCall call;
    if (!nlInit()) return 0;
    call.initialised = true;
    nlSelectNetwork(NL_IP);
    nlEnable(NL_SOCKET_STATS);
    nlEnable(NL_BLOCKING_IO);

    NLaddress address{};
    if (!nlGetAddrFromName(host, &address)) return 0;
    nlSetAddrPort(&address, static_cast<NLushort>(port & 0xFFFF));
    call.socket = nlOpen(0, NL_RELIABLE);
    if (call.socket == NL_INVALID || !nlConnect(call.socket, &address)) return 0;

    // Without a file the request still goes out and the body is discarded.
    call.file = OpenFileForWriting(fileName);

    std::string request = std::string("GET ") + path + " HTTP/1.0\r\nHost:" + host +
                          "\r\nAccept: */*\r\nUser-Agent: Quarvel game\r\n\r\n";
    if (nlWrite(call.socket, request.data(), static_cast<NLint>(request.size())) == NL_INVALID) return 0;

    call.group = nlGroupCreate();
    nlGroupAddSocket(call.group, call.socket);
    char buffer[kReadSize + 1];
    int newlines = 0;  // line feeds in a row, carriage returns not counting
    for (;;) {
        NLsocket ready;
        if (nlPollGroup(call.group, NL_READ_STATUS, &ready, 1, g_stallTimeoutMs) != 1) return 0;  // stalled
        NLint n = nlRead(call.socket, buffer, kReadSize);
        if (n < 0) break;
        if (n == 0) continue;
        if (newlines >= 2) {
            if (call.file) std::fwrite(buffer, 1, static_cast<std::size_t>(n), call.file);
            continue;
        }
        for (NLint i = 0; i < n; ++i) {
            if (buffer[i] == '\n') {
                ++newlines;
            } else if (buffer[i] != '\r') {
                newlines = 0;
            }
            if (newlines == 2) {
                if (call.file && n - i - 1 > 0)
                    std::fwrite(buffer + i + 1, 1, static_cast<std::size_t>(n - i - 1), call.file);
                break;
            }
        }
    }
    return nlGetError() == NL_MESSAGE_END ? 1 : 0;
}
