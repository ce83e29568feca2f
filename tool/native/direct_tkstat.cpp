#include "native/direct_tkstat.h"
