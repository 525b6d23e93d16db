#pragma once

// Message texts shared by several tools; inserts follow FormatMessage (%1!s!).
namespace lp::msg {

inline constexpr const char* kUnableToConnect = "Unable to connect to: %1!s!";
inline constexpr const char* kCaption = "Linkprober - %1!s!";
inline constexpr const char* kTargetRequired = "A target computer is required";
inline constexpr const char* kAddressRequired = "Internet Address required.";
inline constexpr const char* kAddressInvalid = "Internet Address is Invalid.";
inline constexpr const char* kUnableToResolve = "Unable to resolve Host Name or Address.";
inline constexpr const char* kUnableToResolveAddress = "Unable to resolve Internet Address: %1!s!";
inline constexpr const char* kIpv6NotSupported = "This tool cannot use an IPv6 address.";
inline constexpr const char* kIpv6ButV4Only = "An IPv6 address cannot be used with IPv4 only (-4).";
inline constexpr const char* kIpv4ButV6Only = "An IPv4 address cannot be used with IPv6 only (-6).";

}  // namespace lp::msg
