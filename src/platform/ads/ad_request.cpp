/*
 * Fills one AdRequest step by step: each setter changes the builder's request and returns the
 * builder, so calls chain. Repeated devices and keywords pile up, while gender, birthday and the
 * child-directed tag keep the last value set.
 */
#include "platform/ads/ad_request.h"

namespace rm::platform::ads {

// The pointer leads into extras, so it is good only until the request goes away or gets another
// extra.
const std::string* AdRequest::extra(const std::string& key) const {
    for (const auto& [k, v] : extras)
        if (k == key) return &v;
    return nullptr;
}

AdRequestBuilder& AdRequestBuilder::add_test_device(std::string device_id) {
    request_.test_devices.push_back(std::move(device_id));
    return *this;
}

AdRequestBuilder& AdRequestBuilder::add_keyword(std::string keyword) {
    request_.keywords.push_back(std::move(keyword));
    return *this;
}

AdRequestBuilder& AdRequestBuilder::set_gender(Gender gender) {
    request_.gender = gender;
    return *this;
}

AdRequestBuilder& AdRequestBuilder::set_birthday(Date birthday) {
    request_.birthday = birthday;
    return *this;
}

AdRequestBuilder& AdRequestBuilder::tag_for_child_directed_treatment(bool child_directed) {
    request_.child_directed = child_directed;
    return *this;
}

AdRequestBuilder& AdRequestBuilder::add_extra(std::string key, std::string value) {
    for (auto& [k, v] : request_.extras)
        if (k == key) {
            // Overwriting in place keeps the key's position: a=1, b=2, then a=3 gives a=3, b=2.
            v = std::move(value);
            return *this;
        }
    request_.extras.emplace_back(std::move(key), std::move(value));
    return *this;
}

}  // namespace rm::platform::ads
