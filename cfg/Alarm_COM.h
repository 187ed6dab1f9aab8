// The Alarm & Commu. page. The alarm shown, gvAL_idx, is shared state (model/shared.h).
#pragma once
