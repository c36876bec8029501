#pragma once
// Writing XML text by hand: the sandbox's answers are small and fixed in shape,
// so a string builder with proper escaping is all they need.

#include <string>
#include <string_view>

namespace vdl::sandbox {

// Escapes &, <, > and " for element content and attribute values alike.
std::string escapeXml(std::string_view text);
// Appends <name>escaped text</name>.
void appendElement(std::string& out, std::string_view name, std::string_view text);

inline constexpr std::string_view kXmlDeclaration = R"(<?xml version="1.0" encoding="utf-8"?>)";

}  // namespace vdl::sandbox
