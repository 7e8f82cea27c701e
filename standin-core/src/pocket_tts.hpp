#pragma once
// Pocket TTS as the settings page sees it: a model that loads a while after a change, and voices prepared one
// after the other, both shown in the status.
#include "core.hpp"

namespace standin {

Response pocket_tts_status(Ctx& ctx, Req& req);
Response pocket_tts_start(Ctx& ctx, Req& req);
Response pocket_tts_precompute(Ctx& ctx, Req& req);
// A saved quality or custom model makes the core load another model.
void pocket_tts_settings_saved(Ctx& ctx, const json& before, const json& after);

}  // namespace standin
