#include "services/social/social_network.h"
