// Placeholder until the sample-data generator lands.
int main() { return 1; }
