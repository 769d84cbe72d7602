// The interpreter's messages, as DOS words them. Each is written with CR LF to standard output,
// or to the command's redirection, so that it lands in a redirected listing.
#pragma once

#include <string_view>

namespace interp {

inline constexpr std::string_view kBadCommand = "Bad command or file name";
inline constexpr std::string_view kFileNotFound = "File not found";
inline constexpr std::string_view kPathNotFound = "Path not found";
inline constexpr std::string_view kAccessDenied = "Access denied";
inline constexpr std::string_view kInvalidDrive = "Invalid drive";
inline constexpr std::string_view kRequiredParameterMissing = "Required parameter missing";
inline constexpr std::string_view kFileCreationError = "File creation error";
inline constexpr std::string_view kRedirectionWriteFailed = "Insufficient disk space";
inline constexpr std::string_view kPipesNotSupported = "Pipes are not supported";
inline constexpr std::string_view kSyntaxError = "Syntax error";
inline constexpr std::string_view kInvalidSwitchPrefix = "Invalid switch - ";
inline constexpr std::string_view kInvalidParameterPrefix = "Invalid parameter - ";
inline constexpr std::string_view kTooManyParametersPrefix = "Too many parameters - ";

}  // namespace interp
