#pragma once

namespace qh {

// The icon of a message: rules that refuse something name the icon their
// message shows with, windows show it.
enum class MsgIcon { Information, Warning, Critical, Question };

} // namespace qh
