#pragma once
// What the game asks the ad network for with each load: test devices, targeting hints and extras.
// A request is built once per load with AdRequestBuilder and then handed to the ad by value.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rm::platform::ads {

// The client's identifier for an emulator, usable as a test device.
inline constexpr const char* kTestDeviceSimulator = "SIMULATOR";

// The client's gender values, as the network counts them.
enum class Gender { unknown = 0, male = 1, female = 2 };

struct Date {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    bool operator==(const Date&) const = default;
};

struct AdRequest {
    std::vector<std::string> test_devices;  // devices that get test ads whatever the ad unit
    std::vector<std::string> keywords;
    Gender gender = Gender::unknown;
    std::optional<Date> birthday;
    std::optional<bool> child_directed;  // unset: the request says nothing about it
    std::vector<std::pair<std::string, std::string>> extras;  // in the order they were added

    // The value of extra KEY, or nullptr.
    const std::string* extra(const std::string& key) const;
};

class AdRequestBuilder {
public:
    AdRequestBuilder& add_test_device(std::string device_id);
    AdRequestBuilder& add_keyword(std::string keyword);
    AdRequestBuilder& set_gender(Gender gender);
    AdRequestBuilder& set_birthday(Date birthday);
    AdRequestBuilder& tag_for_child_directed_treatment(bool child_directed);
    // A later extra with the same key replaces the earlier one's value.
    AdRequestBuilder& add_extra(std::string key, std::string value);
    AdRequest build() const { return request_; }

private:
    AdRequest request_;
};

}  // namespace rm::platform::ads
