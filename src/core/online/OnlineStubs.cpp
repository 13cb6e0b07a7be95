#include "core/online/FrameDecoder.h"
#include "core/online/Journal.h"
#include "core/online/LineAssembler.h"
#include "core/online/OnlineMeasurement.h"
