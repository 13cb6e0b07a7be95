// What the online runs need of the session: the instrument side of it and the journal of
// the runs, which the session owns (one for the whole run of the program).
#pragma once

#include "core/online/Journal.h"
#include "core/serial/InstrumentSession.h"

namespace kalmio {

class OnlineSession : public virtual InstrumentSession {
public:
    virtual Journal& OnlineJournal() = 0;

protected:
    ~OnlineSession() = default;
};

}  // namespace kalmio
