#pragma once
// Every control class of the editor, for the layout.
#include "editor/controls/IBBitmapControlKd.h"
#include "editor/controls/IBCornerResizerControlKd.h"
#include "editor/controls/IBInfoMenuKd.h"
#include "editor/controls/IBKnobMultiControlKd.h"
#include "editor/controls/IBPopupMenuKd.h"
#include "editor/controls/IBPresetMenuKd.h"
#include "editor/controls/IBSwitchControlKd.h"
#include "editor/controls/IBUpdateControlKd.h"
#include "editor/controls/IVClickControlHiddenKd.h"
#include "editor/controls/IVParameterControlHiddenKd.h"
#include "editor/controls/NoticeTextKd.h"
