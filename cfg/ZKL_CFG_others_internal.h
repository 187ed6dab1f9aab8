// What the Test & Setting page's files share among themselves.
#pragma once

// The test status field: text and colour together.
void Other_Status(const char* text, int colour);
