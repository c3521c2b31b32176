#pragma once

// The resource file is linked from a static library; this pulls its initialiser in.
namespace AppResources {
void init();
}
