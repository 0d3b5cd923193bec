/*
 * Gives the extern table its one definition, value-initialised by the empty braces.
 */
#include "driver/sound_driver.h"

SoundDriverTable SoundDriver = {};
