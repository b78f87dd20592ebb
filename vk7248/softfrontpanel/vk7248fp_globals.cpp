/*
 * Defines the two shared paging values with their starting values.
 */
#include "vk7248fp_globals.h"

int scansPerPage = 40;
int scanPitch = 0;
