// Placeholder until the key-string reader lands.
#include "keystring.h"
