import { configure } from '@testing-library/svelte';

// The suite shares the machine with native builds and browser tests; a loaded machine can take longer
// than the default second to run a component's timers and transitions.
configure({ asyncUtilTimeout: 5000 });
