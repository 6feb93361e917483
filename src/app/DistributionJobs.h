#pragma once

#include "distribute/DistributionRun.h"

namespace pld {

// Servers a distribution works on at once unless the user says otherwise; the wizard and
// pldadd-cli use the same number, so that both write alike.
inline constexpr int kDefaultJobs = kDefaultDistributionJobs;
// The most pldadd-cli takes: each server in flight holds its files and a lock, and a file
// server gains nothing from more at once.
inline constexpr int kMostJobs = 64;

} // namespace pld
