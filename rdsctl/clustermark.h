// setClusterMark: make one item of a check-box or radio-button cluster show
// the state the coder reported, without sending anything or moving the focus.
#pragma once
#include "tv/ttypes.h"

class TCluster;

// Presses the item (and redraws the cluster) only when its mark differs from
// on. Radio buttons: on = true selects the item; on = false on the selected
// item presses it again, which keeps it selected; otherwise nothing happens.
void setClusterMark(TCluster* cluster, int item, Boolean on);
