#pragma once

namespace varnolt {

// Parameters to and from the XML parameter document inside chunks. Holds no data.
class IXMLParameters {};

}  // namespace varnolt
