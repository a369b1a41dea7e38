// The platform layer: everything the program calls, in namespace win.
#pragma once

#include "platform/commdlg/commdlg.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/help/help.h"
#include "platform/kernel/kernel.h"
#include "platform/resources.h"
#include "platform/seams.h"
#include "platform/sound/sound.h"
#include "platform/types.h"
#include "platform/user/constants.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/pace.h"
#include "platform/user/user.h"
