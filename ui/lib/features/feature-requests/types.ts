export interface FeatureRequest {
	id: string;
	title: string;
	body: string;
	status: string;
	votes: number;
	voted: boolean;
	mine: boolean;
	by_team: boolean;
	comments: number;
	created_at: string;
}

export interface FeatureComment {
	id: string;
	/** The top-level comment this one answers; null for a top-level comment. */
	parent_id: string | null;
	body: string;
	/** Present on an entry that records a change of the request's status. */
	status?: string;
	mine: boolean;
	by_team: boolean;
	created_at: string;
}

export interface FeatureRequestAnswer {
	request?: FeatureRequest | null;
	comments?: FeatureComment[];
	merged_into?: string | null;
}

export type BoardTab = 'active' | 'complete' | 'closed';
export type BoardSort = 'top' | 'new';
