#pragma once

namespace pld {

class AdministrationLibrary;
class SessionSink;
struct Platform;

// What a distribution needs besides the definitions: the platform, where it reports, the
// administration library bound at start-up and the program-wide duplicate preference.
struct DistributionContext {
    Platform& platform;
    SessionSink& sink;
    // The event-log functions; null where none are bound, and then no server event is written.
    const AdministrationLibrary* adminLibrary;
    // A DuplicatePreference value.
    int globalDuplicatePreference;
};

} // namespace pld
