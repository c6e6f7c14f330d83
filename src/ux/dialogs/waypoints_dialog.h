#pragma once

#include "ux/dialogs/dialog.h"

// "Follow waypoints": sends the drone under direct control along the drawn path, once or in a
// loop. The loop choice is kept from one opening to the next during a run.
class WaypointsDialog : public Dialog {
public:
    explicit WaypointsDialog(Game& game);

    bool loop = false;

    // Closes the dialog, then gives the drone under direct control (never a swarm) the waypoints
    // strategy with the loop choice; without such a drone nothing else happens.
    void on_ok() override;
};
