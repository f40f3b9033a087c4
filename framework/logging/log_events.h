#pragma once
// Entry points for component events wired in content (a button's click writing a line): each
// forwards its text to `Log` at priority 0.
#include <string>

#include "engine/core/component.h"

namespace Veldane {

class LogEvents : public engine::Component {
public:
    void Info(const std::string& message);
    void Warning(const std::string& message);
    void Error(const std::string& message);
};

}  // namespace Veldane
