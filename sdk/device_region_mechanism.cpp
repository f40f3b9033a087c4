/*
 * Asks the Java utility for the device's country and translates the answer through a fixed table.
 * Each way of getting no country, whether a Java exception or a null value, leaves an empty
 * string, which then takes the same fallback as an unknown code.
 */
#include "sdk/device_region_mechanism.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "engine/core/debug.h"
#include "platform/java/java_bridge.h"
#include "sdk/android_utils.h"

namespace Quorvel::HyperCasual {

namespace {

// The array size must equal the number of pairs. Too many pairs do not compile; too few leave
// empty pairs at the end, and an empty country would then match one and return an empty string
// instead of the fallback. The search is linear, so the order of the pairs does not matter.
constexpr std::array<std::pair<std::string_view, std::string_view>, 125> kCountries = {{
    {"AFG", "AF"}, {"ALB", "AL"}, {"ARE", "AE"}, {"ARG", "AR"}, {"ARM", "AM"}, {"AUS", "AU"}, {"AUT", "AT"},
    {"AZE", "AZ"}, {"BEL", "BE"}, {"BGD", "BD"}, {"BGR", "BG"}, {"BHR", "BH"}, {"BIH", "BA"}, {"BLR", "BY"},
    {"BLZ", "BZ"}, {"BOL", "BO"}, {"BRA", "BR"}, {"BRN", "BN"}, {"CAN", "CA"}, {"CHE", "CH"}, {"CHL", "CL"},
    {"CHN", "CN"}, {"COL", "CO"}, {"CRI", "CR"}, {"CZE", "CZ"}, {"DEU", "DE"}, {"DNK", "DK"}, {"DOM", "DO"},
    {"DZA", "DZ"}, {"ECU", "EC"}, {"EGY", "EG"}, {"ESP", "ES"}, {"EST", "EE"}, {"ETH", "ET"}, {"FIN", "FI"},
    {"FRA", "FR"}, {"FRO", "FO"}, {"GBR", "GB"}, {"GEO", "GE"}, {"GRC", "GR"}, {"GRL", "GL"}, {"GTM", "GT"},
    {"HKG", "HK"}, {"HND", "HN"}, {"HRV", "HR"}, {"HUN", "HU"}, {"IDN", "ID"}, {"IRL", "IE"}, {"IRN", "IR"},
    {"IRQ", "IQ"}, {"ISL", "IS"}, {"ISR", "IL"}, {"ITA", "IT"}, {"JAM", "JM"}, {"JOR", "JO"}, {"JPN", "JP"},
    {"KAZ", "KZ"}, {"KEN", "KE"}, {"KGZ", "KG"}, {"KHM", "KH"}, {"KOR", "KR"}, {"KWT", "KW"}, {"LAO", "LA"},
    {"LBN", "LB"}, {"LBY", "LY"}, {"LIE", "LI"}, {"LKA", "LK"}, {"LTU", "LT"}, {"LUX", "LU"}, {"LVA", "LV"},
    {"MAC", "MO"}, {"MAR", "MA"}, {"MCO", "MC"}, {"MDV", "MV"}, {"MEX", "MX"}, {"MKD", "MK"}, {"MLT", "MT"},
    {"MNE", "ME"}, {"MNG", "MN"}, {"MYS", "MY"}, {"NGA", "NG"}, {"NIC", "NI"}, {"NLD", "NL"}, {"NOR", "NO"},
    {"NPL", "NP"}, {"NZL", "NZ"}, {"OMN", "OM"}, {"PAK", "PK"}, {"PAN", "PA"}, {"PER", "PE"}, {"PHL", "PH"},
    {"POL", "PL"}, {"PRI", "PR"}, {"PRT", "PT"}, {"PRY", "PY"}, {"QAT", "QA"}, {"ROU", "RO"}, {"RUS", "RU"},
    {"RWA", "RW"}, {"SAU", "SA"}, {"SCG", "CS"}, {"SEN", "SN"}, {"SGP", "SG"}, {"SLV", "SV"}, {"SRB", "RS"},
    {"SVK", "SK"}, {"SVN", "SI"}, {"SWE", "SE"}, {"SYR", "SY"}, {"TAJ", "TJ"}, {"THA", "TH"}, {"TKM", "TM"},
    {"TTO", "TT"}, {"TUN", "TN"}, {"TUR", "TR"}, {"TWN", "TW"}, {"UKR", "UA"}, {"URY", "UY"}, {"USA", "US"},
    {"UZB", "UZ"}, {"VEN", "VE"}, {"VNM", "VN"}, {"YEM", "YE"}, {"ZAF", "ZA"}, {"ZWE", "ZW"},
}};

}  // namespace

std::string DeviceRegionMechanism::ConvertISO3ToISO2(std::string_view code) {
    std::string upper(code);
    // The lambda takes unsigned char because toupper is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    for (const auto& [alpha3, alpha2] : kCountries)
        if (alpha3 == upper) return std::string(alpha2);
    // The fallback has three letters, unlike the table's results: "usa" gives "US" and "afg" gives
    // "AF", but "XXX" or an empty code gives "AFG".
    return "AFG";
}

std::string DeviceRegionMechanism::GetDeviceLocalization() const {
    std::string country;
    try {
        auto utility =
            platform::java::JavaBridge::CallStatic(AndroidUtils::kUtilsClassName, "instance").AsObject();
        auto value = utility.Call("getISOCountry");
        // A null answer is skipped rather than read as a string, leaving country empty for the
        // conversion below.
        if (!value.IsNull()) country = value.AsString();
    } catch (const platform::java::JavaException& e) {
        engine::Debug::LogError(std::string("DeviceRegionMechanism: the device's country cannot be read: ") +
                                e.what());
    }
    return ConvertISO3ToISO2(country);
}

}  // namespace Quorvel::HyperCasual
