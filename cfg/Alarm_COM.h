// The Alarm & Commu. page.
#pragma once

extern int gvAL_idx;  // alarm shown on the page (1..4)
