// The platforms the game tells apart, with the numbers the game compares.
#pragma once

#include "engine/base/EnumTable.h"

namespace engine {

// PhonePlayer enables the wide-screen test; AssetDownloadPlayer reads streaming assets through
// `WebRequest`; the editor values are kept out of the focus pause. We run as DesktopPlayer.
ENUM_TABLE(RuntimePlatform, (MacEditor, 0), (WindowsEditor, 7), (PhonePlayer, 8), (AssetDownloadPlayer, 11),
           (DesktopPlayer, 13))

}  // namespace engine
