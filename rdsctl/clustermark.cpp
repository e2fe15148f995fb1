#include "rdsctl/clustermark.h"

#include "tv/tcluster.h"

void setClusterMark(TCluster* cluster, int item, Boolean on)
{
    if (cluster->mark(item) != on) {
        cluster->press(item);
        cluster->drawView();
    }
}
