// Picks the side of service discovery this build has.
#include "platform/NoServiceAnnouncer.h"
#include "platform/NoServiceBrowser.h"

#ifdef HAVE_AVAHI
#include "platform/avahi/AvahiAnnouncer.h"
#include "platform/avahi/AvahiBrowser.h"
#endif

// Without HAVE_AVAHI this gives NoServiceAnnouncer; either way each call yields a fresh object
// owned by the caller.
std::unique_ptr<ServiceAnnouncer> ServiceAnnouncer::create() {
#ifdef HAVE_AVAHI
    return std::make_unique<AvahiAnnouncer>();
#else
    return std::make_unique<NoServiceAnnouncer>();
#endif
}

// The same compile-time choice is made for browsing.
std::unique_ptr<ServiceBrowser> ServiceBrowser::create() {
#ifdef HAVE_AVAHI
    return std::make_unique<AvahiBrowser>();
#else
    return std::make_unique<NoServiceBrowser>();
#endif
}
