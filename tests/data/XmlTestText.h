#pragma once
// Helpers of the element tests: lines to text and text to a parsed element.
#include "document/CXmlTree.h"
#include "document/XmlLines.h"

#include <gtest/gtest.h>

#include <string>

namespace tess::testxml {

inline std::string joined(const tXmlLines& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += l;
    return s;
}

inline CXmlNode parseOne(const std::string& text)
{
    CXmlTree tree;
    EXPECT_EQ(tree.parse(text), kOk);
    return tree.nodes.empty() ? CXmlNode{} : tree.nodes.front();
}

} // namespace tess::testxml
