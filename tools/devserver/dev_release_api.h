#pragma once

#include "devserver/dev_release_catalog.h"

namespace DevServer {

class Server;

// The update server's routes below the base path: "GET /releases/check-update" (the product,
// platform, version_code and channel query), "GET /releases/{id}/download" for each release, and
// the plain files below "/files/": "installer.bin" (with a Content-Length),
// "installer-unsized.bin" (without), "page.html", "stall.bin" (a part, then silence) and
// "redirect/N" (N hops, then installer.bin; N up to 8). Anything else there is a 404.
void installReleaseApi(Server &server, ReleaseCatalog catalog);

} // namespace DevServer
