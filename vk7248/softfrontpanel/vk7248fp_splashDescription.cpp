/*
 * Takes the description by value, so replace() changes only this copy.
 */
#include "vk7248fp_splashDescription.h"

QString vk7248fp_splashDescription(QString description)
{
    return description.replace(QStringLiteral(" FC"), QStringLiteral(" Function Card"));
}
