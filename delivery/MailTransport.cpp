/*
 * Defines the virtual destructor through which owners delete a concrete transport.
 */
#include "delivery/MailTransport.h"

namespace corvane {

MailTransport::~MailTransport() = default;

} // namespace corvane
