#pragma once
namespace rm {
class TypeRegistry;
}
namespace rm::platform {
// "TrafficPath", "TrafficLight", "TrafficCar".
void register_traffic_types(TypeRegistry& types);
}  // namespace rm::platform
