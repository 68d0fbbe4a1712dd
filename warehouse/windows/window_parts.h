#pragma once
// Pieces the warehouse windows declare the same way: the texts of a list's buttons.
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"

namespace vok::wh {

// The texts of a warehouse list's buttons (no accelerator letters).
inline const ui::ListButtonTexts kListButtonTexts{
    .add = "Add", .edit = "Edit", .remove = "Delete", .close = "Close"};

}  // namespace vok::wh
