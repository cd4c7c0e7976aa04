#pragma once

// What the household journeys leave in the stored file, whichever way the person put it in.

#include "journeys/JourneyHarness.h"

namespace journey {

// Checking (1000 to start) and Savings; in Checking the salary deposit of 2500.00 (Employer, Wages), check 101 to the
// Grocer for 47.50 (Food; changed from 45.50) and a transfer of 200.00 to Savings ("Rainy day"), all dated today; the
// second grocer debit removed. Balances 3252.50 and 200.00.
void expectHouseholdBooks(const Database& db);

} // namespace journey
