// The HTTP GET client: fetches one document with an HTTP/1.0 GET request over a
// plain TCP connection and stores the body, without the response header, in a
// file.  It sets the network library up and down around the call; while a
// session holds the library that only takes back the call's own set-up.
//
// The response status is not examined: an error page is stored like any body.
// A host or path holding a control byte (CR, LF, ...) is refused before anything
// is sent, and a server that sends nothing for 60 seconds ends the call.
#pragma once

#include "config/build_constants.h"
#include "runtime/string/basic_string.h"

// 1 when the whole response came and the server closed the connection, else 0.
// The port is cut toward zero and used modulo 65536.
BasicNumber CmdHttpGet(const BasicString& host, const BasicString& path, BasicNumber port,
                       const BasicString& fileName);
int HttpGetToFile(const char* host, const char* path, int port, const char* fileName);

// How long the call waits for the server to send anything (60000 ms); tests
// shorten it.
void SetHttpStallTimeoutMs(int milliseconds);
