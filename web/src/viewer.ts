// The lister host page; lister plug-ins do not exist on this platform.
export {};
