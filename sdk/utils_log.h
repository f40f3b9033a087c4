#pragma once
// The SDK's console helpers: every form writes at information level, the format forms after
// formatting their arguments ("{0}", "{1}", ... replaced by the arguments in order).
#include <string>
#include <string_view>
#include <vector>

namespace Quorvel::HyperCasual::Utils {

class Log {
public:
    static void Info(std::string_view message);
    static void InfoFormat(std::string_view format, const std::vector<std::string>& arguments);
    static void Warning(std::string_view message);
    static void WarningFormat(std::string_view format, const std::vector<std::string>& arguments);
    static void Error(std::string_view message);
    static void ErrorFormat(std::string_view format, const std::vector<std::string>& arguments);

    // "{n}" replaced by the n-th argument; a placeholder without an argument stays as written.
    static std::string Format(std::string_view format, const std::vector<std::string>& arguments);
};

}  // namespace Quorvel::HyperCasual::Utils
