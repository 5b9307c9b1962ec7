// Browser key names (KeyboardEvent.key) to the program's key codes, the
// same codes the window backend gives for the same keys.
#pragma once

// -1 for keys the program does not take (they are left to the browser).
int web_key_code(const char* key, bool ctrl, bool alt);
