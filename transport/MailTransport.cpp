#include "transport/MailTransport.h"

namespace corvane {

MailTransport::~MailTransport() = default;

} // namespace corvane
